#pragma once
// korva-headsim started for a test, with its traffic log: what the head received and sent, in
// order, unescaped, read while the head runs. Plain C++, so link, integration and widget tests
// share it. The program's path comes from the build (KORVA_HEADSIM_PATH).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/HeadsimProcess.h"

namespace korva::testing {

// One line of the head's --log: "yyyy-mm-dd hh:mm:ss.mmm RX text".
struct TrafficLine {
    std::string stamp;  // "hh:mm:ss.mmm"
    bool received;      // by the head (RX); false: sent by the head (TX)
    std::string text;   // unescaped, checksum character kept
};

// The log's \xNN escapes undone.
inline std::string UnescapeTraffic(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::vector<TrafficLine> ReadTraffic(const std::string& path) {
    std::vector<TrafficLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The stamp is "yyyy-mm-dd hh:mm:ss.mmm": the direction follows at column 23.
        if (line.size() < 27 || line[23] != ' ' || line[26] != ' ') continue;
        const std::string direction = line.substr(24, 2);
        if (direction != "RX" && direction != "TX") continue;
        lines.push_back({line.substr(11, 12), direction == "RX", UnescapeTraffic(line.substr(27))});
    }
    return lines;
}

class SimulatedHead {
public:
    // Starts korva-headsim in `dir` with a stable link, a traffic log and the given options.
    SimulatedHead(const std::string& dir, std::vector<std::string> options = {},
                  const std::string& name = "head")
        : link_(dir + "/" + name), log_(dir + "/" + name + ".log") {
        std::vector<std::string> args{"--link", link_, "--log", log_};
        args.insert(args.end(), options.begin(), options.end());
        process_ = std::make_unique<HeadsimProcess>(args);
    }
    bool Started() const { return !process_->Path().empty(); }
    // The stable link to the head's pseudo-terminal: the port name to open.
    const std::string& Link() const { return link_; }
    // The pseudo-terminal's own path.
    const std::string& Path() const { return process_->Path(); }
    const std::string& LogPath() const { return log_; }
    HeadsimProcess& Process() { return *process_; }

    std::vector<TrafficLine> Lines() const { return ReadTraffic(log_); }
    // What the head received (or sent), in order.
    std::vector<std::string> Received() const { return Texts(true); }
    std::vector<std::string> Sent() const { return Texts(false); }

    // Index in Lines() of the first line from `from` on that the head received as `command`
    // (with or without its checksum character), or -1.
    int FindReceived(const std::string& command, int from = 0) const {
        const auto lines = Lines();
        for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
            if (lines[i].received &&
                (lines[i].text == command || lines[i].text.rfind(command + " ", 0) == 0))
                return i;
        return -1;
    }
    // Index in Lines() of the first line from `from` on that the head sent beginning with
    // `prefix`, or -1.
    int FindSent(const std::string& prefix, int from = 0) const {
        const auto lines = Lines();
        for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
            if (!lines[i].received && lines[i].text.rfind(prefix, 0) == 0) return i;
        return -1;
    }
    // How many lines from `from` on the head received (or sent) that begin with `prefix`.
    int CountReceived(const std::string& prefix, int from = 0) const {
        return Count(true, prefix, from);
    }
    int CountSent(const std::string& prefix, int from = 0) const {
        return Count(false, prefix, from);
    }

private:
    std::vector<std::string> Texts(bool received) const {
        std::vector<std::string> texts;
        for (const TrafficLine& line : Lines())
            if (line.received == received) texts.push_back(line.text);
        return texts;
    }
    int Count(bool received, const std::string& prefix, int from) const {
        const auto lines = Lines();
        int count = 0;
        for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
            count += lines[i].received == received && lines[i].text.rfind(prefix, 0) == 0;
        return count;
    }

    std::string link_;
    std::string log_;
    std::unique_ptr<HeadsimProcess> process_;
};

}  // namespace korva::testing
