#pragma once
// Hex text to bytes and back, for comparing packets with the layouts written out by hand.

#include <cstdio>
#include <sstream>
#include <string>

#include "remote/RpcBytes.h"

namespace korva::testing {

inline rpc::Bytes Hex(const std::string& text) {
    rpc::Bytes bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

inline std::string HexOf(const rpc::Bytes& bytes) {
    std::string text;
    char cell[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02x ", b);
        text += cell;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

inline rpc::Bytes Concat(std::initializer_list<rpc::Bytes> parts) {
    rpc::Bytes all;
    for (const rpc::Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace korva::testing
