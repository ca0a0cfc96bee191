/*
 * Computes, appends and verifies the trailing checksum character of protocol lines; SplitChecked
 * accepts a line only if it recomputes the same character.
 */
#include "tools/headsim/Checksum.h"

namespace korva::headsim {

char ChecksumCharacter(const std::string& command) {
    unsigned sum = 0;
    // For "?STAT": 379 plus five ones is 384, which is 128 mod 256, and 222 - 128 = 94, which is
    // '^'.
    for (unsigned char b : command) sum = (sum + b + 1u) & 0xFFu;
    unsigned c = (222u - sum) & 0xFFu;
    if (c == 13u) c = 14u;
    return static_cast<char>(c);
}

std::string WithChecksum(const std::string& command) {
    if (command.empty()) return command;
    return command + ' ' + ChecksumCharacter(command);
}

bool SplitChecked(const std::string& line, std::string& command) {
    if (line.size() < 3 || line[line.size() - 2] != ' ') return false;
    std::string candidate = line.substr(0, line.size() - 2);
    if (ChecksumCharacter(candidate) != line.back()) return false;
    command = candidate;
    return true;
}

}  // namespace korva::headsim
