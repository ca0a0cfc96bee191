/*
 * Appends CSV rows to a file opened in append mode, adding the header only when the file is empty.
 * Every write is flushed at once. A failed write closes the file, so IsOpen then reports that
 * recording stopped.
 */
#include "trends/TrendRecorder.h"

#include <cerrno>
#include <cstring>

#include "trends/TrendCsv.h"

namespace korva {

bool TrendRecorder::Open(const std::string& path, std::string* error) {
    // Opening again first lets go of any file already open.
    Close();
    file_ = std::fopen(path.c_str(), "ab");
    if (file_ == nullptr) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // In append mode every write goes to the end; where the end is says whether a header is
    // there already.
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::ftell(file_) < 0) {
        if (error) *error = std::strerror(errno);
        Close();
        return false;
    }
    if (std::ftell(file_) == 0) return Write(std::string(kTrendCsvHeader) + '\n', error);
    return true;
}

void TrendRecorder::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool TrendRecorder::Append(const TrendSample& report, int utcOffsetSeconds, std::string* error) {
    if (file_ == nullptr) return false;
    return Write(TrendCsvRow(report, utcOffsetSeconds), error);
}

bool TrendRecorder::Write(const std::string& text, std::string* error) {
    // Cleared first so that a short write without a system reason reports "write failed".
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0)
        return true;
    if (error) *error = errno != 0 ? std::strerror(errno) : "write failed";
    Close();
    return false;
}

}  // namespace korva
