#pragma once
// The record file of an unattended run: one row per status report appended as it arrives and
// flushed at once, so that a run ended by a pulled plug still has its last minute on disk. A
// new or empty file gets the header first; an existing record is continued.

#include <cstdio>
#include <string>

#include "trends/TrendSample.h"

namespace korva {

class TrendRecorder {
public:
    TrendRecorder() = default;
    TrendRecorder(const TrendRecorder&) = delete;
    TrendRecorder& operator=(const TrendRecorder&) = delete;
    ~TrendRecorder() { Close(); }

    // False, with the system's reason in `error`, when the file cannot be opened for appending.
    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // False, with the reason in `error`, when the row could not be written; the file is closed
    // then, as later rows would leave a hole that nobody notices.
    bool Append(const TrendSample& report, int utcOffsetSeconds, std::string* error);

private:
    bool Write(const std::string& text, std::string* error);

    std::FILE* file_ = nullptr;
};

}  // namespace korva
