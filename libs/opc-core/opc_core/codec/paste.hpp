// Pasted UA TCP traffic: hex text to bytes, the bytes cut into chunks and grouped into messages,
// each message joined and decoded, with the checks a user needs to see what is wrong with the
// bytes (a declared size that does not match, a message that never ends). The OPC UA decoder page
// and the server page's paste box run it on the UI thread whenever their text changes.
#pragma once

#include <opc_core/codec/chunk.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace opc_core::codec::paste {

// Why pasted text is not hex. Positions count characters from 1.
struct HexTextError {
    // A character that is neither a hex digit nor a separator; `shown` is the character itself,
    // or "U+0007" for a control character.
    struct BadCharacter {
        std::size_t position = 0;
        std::string shown;
        friend bool operator==(const BadCharacter&, const BadCharacter&) = default;
    };
    // A group with an odd number of digits, at its first character; `group` is it as pasted ("0x"
    // included).
    struct OddGroup {
        std::size_t position = 0;
        std::string group;
        friend bool operator==(const OddGroup&, const OddGroup&) = default;
    };
    std::variant<BadCharacter, OddGroup> kind;

    std::string text() const;
    friend bool operator==(const HexTextError&, const HexTextError&) = default;
};

// Groups of hex digits between separators (any white space, ",", "-", ":", ";"), each with an
// optional "0x" or "0X" prefix, read in pairs from the left: "0a1b", "0a 1b", "0a:1b" and
// "0x0a1b" are the same two bytes. The first bad group ends the parse.
std::expected<std::vector<std::uint8_t>, HexTextError> parse_hex_bytes(std::string_view text);

struct ChunkRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const ChunkRange&, const ChunkRange&) = default;
};

// The first chunk of at least 8 bytes whose declared size is not its length.
struct SizeMismatch {
    std::size_t index = 0;
    std::uint32_t declared = 0;
    std::size_t length = 0;
    friend bool operator==(const SizeMismatch&, const SizeMismatch&) = default;
};

// One message found in the pasted bytes.
struct PastedMessage {
    std::vector<ChunkRange> chunks;  // offsets into the pasted bytes
    std::size_t total_length = 0;
    bool last_intermediate = false;  // the last chunk has at least 4 bytes and chunk type "C"
    std::vector<std::uint8_t> bytes;  // the joined message, or a copy of the first chunk when joining failed
    std::optional<std::string> join_error;
    reassemble::DecodedChunk decoded;
    std::optional<std::string> decode_error;
    std::vector<std::uint8_t> byte_kinds;  // one per message byte, for the hex view's colours
    std::optional<std::uint32_t> declared_size;  // of the first chunk, when it has 8 bytes
    std::optional<SizeMismatch> size_mismatch;
    std::optional<std::uint32_t> error_status;  // the StatusCode of an ERR message
};

// Nothing but separators was pasted.
struct NoBytes {
    friend bool operator==(const NoBytes&, const NoBytes&) = default;
};

using PasteResult = std::variant<HexTextError, NoBytes, std::vector<PastedMessage>>;

// What a page keeps of its pasted text. The view fields are the page's; a parse sets them to 0.
struct PasteState {
    std::string text;
    PasteResult result = NoBytes{};
    std::uint64_t revision = 0;
    std::uint8_t sample = 0;  // the built-in sample whose text was loaded; 255 for the user's own
    std::size_t view_position = 0;
    std::size_t view_second = 0;
    bool view_flag = false;
};

inline constexpr std::uint8_t own_text_sample = 255;

// Replaces the state's text, result and sample, raises the revision and resets the view fields.
void parse_chunks(PasteState& state, std::string text, std::uint8_t sample);

// The chunk ranges of pasted bytes: a chunk is taken at its declared size only when that size fits
// and another chunk (or the end) follows it; anything else takes the rest of the bytes.
std::vector<ChunkRange> cut_chunks(std::span<const std::uint8_t> bytes);

// The colour class of each message byte, from the leaf rows: 1 message and security header, 2
// sequence header, 3 body; 0 where no leaf lies.
std::vector<std::uint8_t> byte_kinds(std::size_t length, std::span<const DecodedField> fields);

}  // namespace opc_core::codec::paste
