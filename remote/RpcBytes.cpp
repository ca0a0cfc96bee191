#include "remote/RpcBytes.h"

namespace korva::rpc {

bool ByteReader::Need(std::size_t count) {
    if (!ok_ || count > size_ - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::U16() {
    if (!Need(2)) return 0;
    const std::uint16_t value = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
}

std::uint32_t ByteReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return value;
}

bool ByteReader::Take(std::size_t count, Bytes& out) {
    if (!Need(count)) return false;
    out.assign(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    if (!Need(count)) return false;
    pos_ += count;
    return true;
}

bool ByteReader::Align(std::size_t alignment) {
    const std::size_t rest = pos_ % alignment;
    return rest == 0 || Skip(alignment - rest);
}

void ByteWriter::U16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::Append(const std::uint8_t* data, std::size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
}

void ByteWriter::Align(std::size_t alignment) {
    while (bytes_.size() % alignment != 0) bytes_.push_back(0);
}

void ByteWriter::PutU16At(std::size_t offset, std::uint16_t value) {
    if (offset + 2 > bytes_.size()) return;
    bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace korva::rpc
