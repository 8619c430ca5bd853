// A small DER reader for the key containers: one element at a time, each fault named with the
// byte offset at which it stands, so that a damaged key file can be explained.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace opc_engine::userkey::der {

namespace tag {
inline constexpr std::uint8_t integer = 0x02;
inline constexpr std::uint8_t octet_string = 0x04;
inline constexpr std::uint8_t null = 0x05;
inline constexpr std::uint8_t oid = 0x06;
inline constexpr std::uint8_t sequence = 0x30;
}  // namespace tag

struct Fault {
    std::string what;
    std::size_t offset = 0;
    // "{what} at DER byte {offset}"
    std::string text() const;
};

template <class T>
using Read = std::expected<T, Fault>;

struct Element {
    std::uint8_t tag = 0;
    std::size_t offset = 0;  // of the tag byte in the whole document
    std::span<const std::uint8_t> content;
    std::size_t content_offset = 0;
};

// Reads the elements of one level, front to back.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, std::size_t base) : data_(data), base_(base) {}
    explicit Reader(std::span<const std::uint8_t> data) : Reader(data, 0) {}

    bool done() const { return at_ == data_.size(); }
    std::size_t offset() const { return base_ + at_; }
    // The tag of the next element, when there is one.
    std::optional<std::uint8_t> peek() const;

    Read<Element> next();
    // The next element, which must carry `expected`.
    Read<Element> expect(std::uint8_t expected, const char* what);
    // Fails when anything is left.
    Read<void> finish() const;

private:
    std::span<const std::uint8_t> data_;
    std::size_t base_ = 0;
    std::size_t at_ = 0;
};

// The elements inside a constructed element.
inline Reader inside(const Element& e) { return Reader(e.content, e.content_offset); }

// A non-negative INTEGER that fits 64 bits.
Read<std::uint64_t> unsigned_of(const Element& e);
// An OBJECT IDENTIFIER in dotted decimal.
Read<std::string> oid_of(const Element& e);

// Whether `data` is exactly one SEQUENCE element covering all of it.
bool single_sequence(std::span<const std::uint8_t> data);

}  // namespace opc_engine::userkey::der
