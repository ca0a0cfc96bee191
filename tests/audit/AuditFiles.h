#pragma once
// What the audit tests need around the file: its lines as python3's json module reads them (an
// independent parser, started as its own process), and a small tmpfs of the test's own to fill
// up.

#include <errno.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korva::testing {

// One line of the file as python read it: its keys in order with their values (UTF-8), and its
// time as milliseconds since 1970.
struct ParsedLine {
    bool valid = false;
    std::vector<std::pair<std::string, std::string>> keys;
    long long timeMs = 0;
    bool Has(const std::string& key) const {
        for (const auto& entry : keys)
            if (entry.first == key) return true;
        return false;
    }
    std::string Get(const std::string& key) const {
        for (const auto& entry : keys)
            if (entry.first == key) return entry.second;
        return "<missing>";
    }
};

struct ParsedFile {
    bool read = false;       // python ran and said something
    bool terminated = true;  // the file ends with a line break (or is empty)
    std::vector<ParsedLine> lines;
    bool AllValid() const {
        for (const ParsedLine& line : lines)
            if (!line.valid) return false;
        return true;
    }
};

inline std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Every line of `path` through json.loads: an object with string values is valid; anything
// else (bad UTF-8, bad JSON, another type, an empty line) is not.
inline ParsedFile ParseWithPython(const std::string& path) {
    static const char* kScript = R"(
import datetime, json, sys
data = open(sys.argv[1], 'rb').read()
lines = data.split(b'\n')
if lines[-1] == b'':
    lines.pop()
else:
    print('UNTERMINATED')
for raw in lines:
    try:
        obj = json.loads(raw.decode('utf-8'))
        assert isinstance(obj, dict) and all(isinstance(v, str) for v in obj.values())
        ms = round(datetime.datetime.fromisoformat(obj['time']).timestamp() * 1000)
    except Exception:
        print('BAD')
        continue
    print('LINE', ms)
    for k, v in obj.items():
        print('KEY', k.encode().hex(), v.encode().hex())
print('END')
)";
    // A script of this reading's own: tests that run at once must not write one script over
    // another while python reads it (and the file read may be on a disk that is full).
    std::string script = ::testing::TempDir() + "/audit_reader-XXXXXX.py";
    const int fd = ::mkstemps(script.data(), 3);
    if (fd < 0) return ParsedFile{};
    ::close(fd);
    std::ofstream(script) << kScript;
    ParsedFile file;
    const std::string command = "python3 '" + script + "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return file;
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    ::unlink(script.c_str());
    std::istringstream in(output);
    std::string word;
    while (in >> word) {
        if (word == "UNTERMINATED") {
            file.terminated = false;
        } else if (word == "BAD") {
            file.lines.push_back({});
        } else if (word == "LINE") {
            ParsedLine line;
            line.valid = true;
            in >> line.timeMs;
            file.lines.push_back(line);
        } else if (word == "KEY" && !file.lines.empty()) {
            std::string key, value;
            in >> key;
            // An empty value is printed as nothing: the rest of the line is the value.
            std::getline(in, value);
            if (!value.empty() && value.front() == ' ') value.erase(0, 1);
            file.lines.back().keys.emplace_back(FromHex(key), FromHex(value));
        } else if (word == "END") {
            file.read = status == 0;
        }
    }
    return file;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tmpfs of `size` mounted on a folder of its own for as long as it lives. Mounting needs
// root (or the capability); Problem() says why it could not.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) {
        std::string pattern = ::testing::TempDir() + "/korva-small-disk-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            problem_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            problem_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

    // Fills the disk with `name` until it takes no more; returns the bytes written.
    size_t Fill(const std::string& name) const {
        std::FILE* filler = std::fopen((path_ + "/" + name).c_str(), "wb");
        if (filler == nullptr) return 0;
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(512, 'x');
        size_t total = 0;
        for (;;) {
            const size_t n = std::fwrite(block.data(), 1, block.size(), filler);
            total += n;
            if (n < block.size()) break;
        }
        // Byte by byte, so that not even the last page has room left.
        while (std::fputc('x', filler) != EOF) ++total;
        std::fclose(filler);
        return total;
    }

private:
    std::string path_;
    std::string problem_;
    bool mounted_ = false;
};

}  // namespace korva::testing
