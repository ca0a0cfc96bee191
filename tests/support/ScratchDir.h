#pragma once
// A folder of a test's own, made fresh under the temporary folder and removed with everything in
// it when the test ends. A name built from the process id is not enough: ids come round again,
// and a log left behind by an earlier run would be read as this run's traffic.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace korva::testing {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "korva-test") {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace korva::testing
