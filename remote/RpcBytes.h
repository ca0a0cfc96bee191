#pragma once
// Little-endian byte reading and writing for the RPC codec. The reader never reads past the end
// of what it was given: a read beyond it fails, yields zero and leaves the reader failed, so a
// parser can read a whole structure and check once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva::rpc {

using Bytes = std::vector<std::uint8_t>;

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Copies `count` bytes into `out` (replacing its content); fails when they are not all there.
    bool Take(std::size_t count, Bytes& out);
    bool Skip(std::size_t count);
    // Skips to the next multiple of `alignment`, counted from the start of the data.
    bool Align(std::size_t alignment);

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return size_ - pos_; }
    const std::uint8_t* Here() const { return data_ + pos_; }

private:
    bool Need(std::size_t count);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void Append(const std::uint8_t* data, std::size_t size);
    void Append(const Bytes& data) { Append(data.data(), data.size()); }
    // Zero bytes up to the next multiple of `alignment`, counted from the start.
    void Align(std::size_t alignment);
    // Overwrites a 16-bit value already written (the fragment length, once known).
    void PutU16At(std::size_t offset, std::uint16_t value);

    std::size_t Size() const { return bytes_.size(); }
    Bytes& Data() { return bytes_; }
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

}  // namespace korva::rpc
