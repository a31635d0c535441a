/*
 * Writes numbers, byte strings and UTF-16 texts one after another into a byte string, low byte
 * first, and reads them back. Nothing marks a field's type, so fields must be read in the order
 * they were written; the variable-length ones carry a 32-bit count in front. Each read goes
 * through take(), where a failure sticks: from the first short read on, numbers come out as 0 and
 * texts as empty.
 */
#include "standin/binary_fields.h"

#include <bit>

namespace standin {

void ByteWriter::u32(std::uint32_t value) {
    // Shifting, not copying memory, keeps the layout the same on any machine: 0x0102 becomes 02 01
    // 00 00.
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::u64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) u8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }

void ByteWriter::bytes(std::string_view value) {
    u32(static_cast<std::uint32_t>(value.size()));
    out_ += value;
}

void ByteWriter::text16(std::u16string_view value) {
    // The count is of UTF-16 units, not bytes: a text of 3 units takes 4 + 6 bytes.
    u32(static_cast<std::uint32_t>(value.size()));
    for (char16_t unit : value) {
        u8(static_cast<std::uint8_t>(unit));
        u8(static_cast<std::uint8_t>(unit >> 8));
    }
}

std::string_view ByteReader::take(std::size_t size) {
    if (!ok_ || size > in_.size()) {
        ok_ = false;
        // Dropping the rest keeps a later, smaller field from being read out of the middle of a
        // broken one.
        in_ = {};
        return {};
    }
    // A view into the input, not a copy: it is valid only as long as the input's bytes are.
    std::string_view field = in_.substr(0, size);
    in_.remove_prefix(size);
    return field;
}

std::uint8_t ByteReader::u8() {
    std::string_view field = take(1);
    return field.empty() ? 0 : static_cast<std::uint8_t>(field[0]);
}

namespace {

// The little-endian number in the bytes; 0 for none.
std::uint64_t littleEndian(std::string_view field) {
    std::uint64_t value = 0;
    // From the last byte down, so that the first ends lowest: 02 01 gives 0x01, then 0x0102.
    for (std::size_t i = field.size(); i-- > 0;) {
        value = value << 8 | static_cast<std::uint8_t>(field[i]);
    }
    return value;
}

}  // namespace

std::uint32_t ByteReader::u32() { return static_cast<std::uint32_t>(littleEndian(take(4))); }

std::uint64_t ByteReader::u64() { return littleEndian(take(8)); }

double ByteReader::f64() { return std::bit_cast<double>(u64()); }

std::string_view ByteReader::bytes() { return take(u32()); }

std::u16string ByteReader::text16() {
    const std::uint32_t units = u32();
    // The length is checked against what is left before anything is allocated for it.
    std::string_view field = take(2 * static_cast<std::size_t>(units));
    std::u16string text;
    text.reserve(field.size() / 2);
    for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<std::uint8_t>(field[i]) |
                                      static_cast<std::uint8_t>(field[i + 1]) << 8);
    }
    return text;
}

std::string_view ByteReader::raw(std::size_t size) { return take(size); }

}  // namespace standin
