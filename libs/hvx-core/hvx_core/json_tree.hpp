// A JSON document as a tree that remembers where each value and key stands, for readers whose
// error texts name a line and column ("missing field `name` at line 4 column 5"). Keys keep their
// document order and repeats; what a repeat means is the reader's call. Refused: a byte order
// mark, invalid UTF-8, lone surrogates in escapes, numbers out of range, nesting past the limit
// and anything but white space after the value.
#pragma once

#include <hvx_core/result.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::json {

// 1-based; columns count characters, not bytes.
struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    friend bool operator==(const Position&, const Position&) = default;
};

// " at line 3 column 18": the tail of every positioned error text.
std::string at(Position position);

struct Member;

struct Node {
    enum class Kind : std::uint8_t { Null, Bool, Integer, Float, String, Array, Object };

    Kind kind = Kind::Null;
    Position position;  // of the value's first character
    bool boolean = false;
    // Integer: a number written without fraction or exponent that fits 64 bits as its sign needs.
    bool negative = false;
    std::uint64_t magnitude = 0;
    double number = 0;  // Float; Integer as a double too
    std::string text;   // String, unescaped
    std::vector<Node> items;
    std::vector<Member> members;

    std::optional<std::int64_t> as_i64() const;
    std::optional<std::uint64_t> as_u64() const;
    // "integer `70000`", "string \"x\"", "map": the value as a type error names it.
    std::string describe() const;
};

struct Member {
    std::string key;
    Position key_position;
    Node value;
};

// Nesting of arrays and objects allowed before the reader refuses a document.
inline constexpr std::size_t default_max_depth = 128;

Result<Node> parse_tree(std::string_view text, std::size_t max_depth = default_max_depth);

}  // namespace hvx_core::json
