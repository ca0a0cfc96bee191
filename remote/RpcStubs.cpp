/*
 * Builds and parses the NDR stubs of the relay and callback procedures. Each relay stub starts
 * with four address integers and a number. Each text follows as its length argument and then a
 * conformant array whose max_count repeats that length. Encoders write through ByteWriter.
 * Decoders read the same layout back through ByteReader and test in.Ok() only in ReadCountedText,
 * after the head has been read too.
 */
#include "remote/RpcStubs.h"

#include <algorithm>

namespace korva::rpc {

namespace {

void WriteConformantText(ByteWriter& out, const std::string& text) {
    out.Align(4);
    // Example: "ab" becomes max_count 2, then the bytes 'a', 'b', 0, 0.
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Append(EncodeText(text));
}

// A `long length; [size_is(length)] wchar_t text[]` pair: the length, then the array's
// max_count, which must equal it, then the elements, which must all be there.
bool ReadCountedText(ByteReader& in, std::string& text) {
    in.Align(4);
    const std::int32_t length = in.I32();
    in.Align(4);
    const std::uint32_t maxCount = in.U32();
    if (!in.Ok() || length < 0 || maxCount != static_cast<std::uint32_t>(length)) return false;
    const std::size_t elements = maxCount;
    // Compared by division so that elements * 2 cannot overflow: a max_count of 3 with 5 bytes
    // left fails, since 3 > 2.
    if (elements > in.Remaining() / 2) return false;
    text = DecodeText(in.Here(), elements);
    return in.Skip(elements * 2);
}

void WriteHead(ByteWriter& out, const RelayArguments& args) {
    for (const std::int32_t part : args.address) out.I32(part);
    out.I32(args.number);
}

void ReadHead(ByteReader& in, RelayArguments& args) {
    for (std::int32_t& part : args.address) part = in.I32();
    args.number = in.I32();
}

}  // namespace

Bytes EncodeText(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    // Pads the L copied bytes with L zeros; an empty text gives no bytes.
    bytes.resize(text.size() * 2, 0);
    return bytes;
}

std::string DecodeText(const std::uint8_t* data, std::size_t elements) {
    const std::uint8_t* end = data + elements * 2;
    // Stops at the first zero within the 2L bytes, so the trailing padding is dropped.
    return std::string(data, std::find(data, end, std::uint8_t{0}));
}

Bytes EncodeRelayAttach(const RelayArguments& args) {
    ByteWriter out;
    WriteHead(out, args);
    out.I32(static_cast<std::int32_t>(args.name.size()));
    WriteConformantText(out, args.name);
    return out.Take();
}

Bytes EncodeRelaySend(const RelayArguments& args) {
    ByteWriter out;
    WriteHead(out, args);
    out.I32(static_cast<std::int32_t>(args.name.size()));
    WriteConformantText(out, args.name);
    // The name's 2L bytes may end off a 4-byte boundary: a one-character name leaves the writer
    // two bytes short of it.
    out.Align(4);
    out.I32(static_cast<std::int32_t>(args.text.size()));
    WriteConformantText(out, args.text);
    return out.Take();
}

Bytes EncodeCallbackText(const std::string& text) {
    ByteWriter out;
    out.I32(static_cast<std::int32_t>(text.size()));
    WriteConformantText(out, text);
    return out.Take();
}

// Bytes after the last argument are tolerated, as every NDR receiver does.
bool DecodeRelayAttach(const Bytes& stub, RelayArguments& args) {
    ByteReader in(stub.data(), stub.size());
    ReadHead(in, args);
    // Attach carries no text, so an args object that is reused does not keep the text of an
    // earlier call.
    args.text.clear();
    return ReadCountedText(in, args.name);
}

bool DecodeRelaySend(const Bytes& stub, RelayArguments& args) {
    ByteReader in(stub.data(), stub.size());
    ReadHead(in, args);
    return ReadCountedText(in, args.name) && ReadCountedText(in, args.text);
}

bool DecodeCallbackText(const Bytes& stub, std::string& text) {
    ByteReader in(stub.data(), stub.size());
    return ReadCountedText(in, text);
}

}  // namespace korva::rpc
