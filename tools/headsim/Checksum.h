#pragma once
// The one-character line checksum of the head's protocol, seen from the head's side: it must
// compute the same character as the panel and check it on every line while checksums are on.

#include <string>

namespace korva::headsim {

// s = sum of (b + 1) over the command's bytes mod 256; c = (222 - s) mod 256; 13 becomes 14 so
// that the checksum can never end the line early.
char ChecksumCharacter(const std::string& command);

// The line as the panel sends it in checksum mode: command, a space, the checksum character.
std::string WithChecksum(const std::string& command);

// Splits a received checksummed line ("command", space, checksum) into its command. False when
// the line is too short, the space is missing or the character does not match.
bool SplitChecked(const std::string& line, std::string& command);

}  // namespace korva::headsim
