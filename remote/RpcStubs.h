#pragma once
// NDR 2.0 stubs of the four remote procedures, and the way their texts travel: an 8-bit text of
// L characters goes as L 16-bit elements whose 2L bytes are the characters followed by zero
// bytes. The decoders check every count against the bytes received and refuse a stub whose
// conformant size disagrees with its length parameter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "remote/RpcBytes.h"

namespace korva::rpc {

// Procedure numbers of the relay interface (served by the relay PC) and of the callback
// interface (served by the panel).
namespace op {
constexpr std::uint16_t kRelayAttach = 0;
constexpr std::uint16_t kRelayDetach = 1;
constexpr std::uint16_t kRelaySend = 2;
constexpr std::uint16_t kCallbackText = 0;
}  // namespace op

// The arguments of RelayAttach/RelayDetach (text empty) and RelaySend.
struct RelayArguments {
    std::array<std::int32_t, 4> address{};
    std::int32_t number = 0;
    std::string name;
    std::string text;
};

// The 2L bytes of a text of L characters.
Bytes EncodeText(const std::string& text);
// The 8-bit text in `elements` 16-bit elements: the bytes up to the first zero byte.
std::string DecodeText(const std::uint8_t* data, std::size_t elements);

Bytes EncodeRelayAttach(const RelayArguments& args);  // also RelayDetach
Bytes EncodeRelaySend(const RelayArguments& args);
Bytes EncodeCallbackText(const std::string& text);

bool DecodeRelayAttach(const Bytes& stub, RelayArguments& args);
bool DecodeRelaySend(const Bytes& stub, RelayArguments& args);
bool DecodeCallbackText(const Bytes& stub, std::string& text);

}  // namespace korva::rpc
