// Fields of a binary record, little-endian whatever the machine: what the host's files of its
// own (its journal) are made of. ByteWriter appends fields to a string; ByteReader takes them
// back in the same order from a view, and once a field runs past the end of the view every
// later read fails too, so a reader checks ok() once at the end instead of after each field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace standin {

class ByteWriter {
  public:
    void u8(std::uint8_t value) { out_ += static_cast<char>(value); }
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void i64(std::int64_t value) { u64(static_cast<std::uint64_t>(value)); }
    // The double's bits as they are: what is read back is the same double, NaN and -0 included.
    void f64(double value);
    // A length (u32), then the bytes.
    void bytes(std::string_view value);
    // A length in code units (u32), then each unit as two bytes: any UTF-16 text, unpaired
    // surrogates included, comes back unit for unit.
    void text16(std::u16string_view value);
    // The bytes with no length before them: a field whose size the reader knows.
    void raw(std::string_view value) { out_ += value; }

    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

class ByteReader {
  public:
    explicit ByteReader(std::string_view in) : in_(in) {}
    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64();
    std::string_view bytes();
    std::u16string text16();
    std::string_view raw(std::size_t size);

    // Every field read so far was whole.
    bool ok() const { return ok_; }
    // Every field was whole and nothing is left over.
    bool done() const { return ok_ && in_.empty(); }

  private:
    std::string_view take(std::size_t size);
    std::string_view in_;
    bool ok_ = true;
};

}  // namespace standin
