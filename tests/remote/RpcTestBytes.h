#pragma once
// Hex text to bytes and back, for comparing packets with the layouts written out by hand.

#include <cstdio>
#include <sstream>
#include <string>

#include "remote/RpcPdu.h"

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

// A bind or alter_context proposing `count` contexts of `iface` with NDR 2.0, ids from
// `firstId` on.
inline rpc::Bytes ContextsOf(rpc::PacketType type, const rpc::SyntaxId& iface,
                             std::uint16_t firstId, std::uint8_t count, std::uint32_t callId = 9) {
    rpc::ByteWriter out;
    for (const std::uint8_t b : {5, 0, static_cast<int>(type), 3, 0x10, 0, 0, 0}) out.U8(b);
    out.U16(0);  // fragment length, below
    out.U16(0);
    out.U32(callId);
    out.U16(rpc::kFragmentSize);
    out.U16(rpc::kFragmentSize);
    out.U32(0);
    out.U32(count);  // n_context_elem and three reserved bytes
    for (std::uint16_t i = 0; i < count; ++i) {
        out.U16(static_cast<std::uint16_t>(firstId + i));
        out.U16(1);  // one transfer syntax, reserved
        for (const rpc::SyntaxId* syntax : {&iface, &rpc::kNdr20}) {
            out.Append(syntax->uuid.data(), syntax->uuid.size());
            out.U16(syntax->major);
            out.U16(syntax->minor);
        }
    }
    out.PutU16At(8, static_cast<std::uint16_t>(out.Size()));
    return out.Take();
}

}  // namespace korva::testing
