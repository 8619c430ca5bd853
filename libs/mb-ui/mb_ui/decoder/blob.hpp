// Register data pasted on the offline decoder: a read response (RTU or TCP), an RTU exception, or a
// bare block of register words as gateways publish them. The words are lined up with a register
// map from a first register (a read response only with the table its function code reads) and
// give a header, notes and one row per register of the map.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>
#include <mb_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mb_ui::decoder {

// What the pasted bytes are.
struct RegisterBlob {
    struct Positional {
        std::vector<std::uint16_t> words;
        bool odd_byte = false;  // a last byte had no partner
    };
    struct RtuResponse {
        std::uint8_t unit = 0;
        std::uint8_t function = 0;  // 3 or 4
        std::uint16_t computed_crc = 0;
        std::uint16_t received_crc = 0;
        std::vector<std::uint16_t> words;
        bool crc_ok() const { return computed_crc == received_crc; }
    };
    struct RtuException {
        std::uint8_t unit = 0;
        std::uint8_t function = 0;  // without bit 7
        std::uint8_t code = 0;
        bool crc_ok = false;
    };
    struct TcpResponse {
        std::uint16_t transaction = 0;
        std::uint8_t unit = 0;
        std::uint8_t function = 0;  // 3 or 4
        std::vector<std::uint16_t> words;
    };
    std::variant<Positional, RtuResponse, RtuException, TcpResponse> value;
};

RegisterBlob classify(std::span<const std::uint8_t> bytes);

enum class NoteKind : std::uint8_t { Information = 0, Warning = 1, Problem = 2 };

struct DecodeNote {
    NoteKind kind = NoteKind::Information;
    std::string text;
    friend bool operator==(const DecodeNote&, const DecodeNote&) = default;
};

struct DecodedRow {
    struct Fine {
        friend bool operator==(const Fine&, const Fine&) = default;
    };
    struct Missing {
        std::string reason;  // "before first", "not in blob"
        friend bool operator==(const Missing&, const Missing&) = default;
    };
    struct Problem {
        std::string text;
        friend bool operator==(const Problem&, const Problem&) = default;
    };

    using Status = std::variant<Fine, Missing, Problem>;

    std::string address;  // in the register's own table and the current notation
    std::string name;
    std::string type_text;
    std::string raw;  // the pasted words, four hex digits each
    std::string value;
    std::string unit;
    Status status;
    friend bool operator==(const DecodedRow&, const DecodedRow&) = default;
};

// A banner's look: 0 plain (green), 1 warning (amber), 2 problem (red).
enum class BannerKind : std::uint8_t { Plain = 0, Warning = 1, Problem = 2 };

struct DecodeHeader {
    BannerKind kind = BannerKind::Plain;
    std::string text;
    friend bool operator==(const DecodeHeader&, const DecodeHeader&) = default;
};

struct BlobDecoding {
    std::optional<DecodeHeader> header;
    std::vector<DecodeNote> notes;
    std::vector<DecodedRow> rows;  // in map order
    std::string widest_address;
};

BlobDecoding decode_blob(std::span<const std::uint8_t> bytes, const mb_core::Map& map, std::uint16_t first_register,
                         mb_core::Notation notation, const std::string& map_name);

// "int16", "float32 CDAB", "tod", "ascii:8": a register's type as the values table shows it.
std::string type_text(const mb_core::Register& reg);

// The sentinel of `reg` that the words stand for: compared with the decoded integer, and for a
// register of one word also with the raw word.
std::optional<std::int64_t> matching_sentinel(const mb_core::Register& reg, std::span<const std::uint16_t> words,
                                              const mb_core::value::Value& decoded);

// Appends the views' value text of `reg` (an enum's code after its label), its minus signs as
// U+2212 (texts stay as they are).
void push_value_text(std::string& out, const mb_core::Register& reg, const mb_core::value::Formatted& value);

}  // namespace mb_ui::decoder
