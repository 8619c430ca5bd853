/*
 * Turns pasted hex text into decoded messages step by step: parse_chunks stores the text,
 * parse_hex_bytes makes the bytes, cut_chunks splits them by declared size, messages_of groups the
 * ranges, and message_of joins and decodes each group. Bad hex ends the work with an error for the
 * whole text; later trouble is stored in the fields of the message it concerns, so a damaged
 * capture still gives a result. Chunk ranges are offsets into the pasted bytes, while the decoded
 * fields and byte kinds are offsets into the joined message.
 */
#include <opc_core/codec/paste.hpp>

#include <opc_core/codec/reassemble.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_core::codec::paste {
namespace {

using reassemble::MessageType;

bool is_separator(char32_t c) { return c == ',' || c == '-' || c == ':' || c == ';' || hvx_core::unicode::is_white_space(c); }

// Gives -1 for anything but a digit. Whole code points are compared, so a full-width digit from
// another script block is refused too.
int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// Control characters, DEL included, would be invisible in an error message, so they are shown as a
// code point; the rest is encoded back to UTF-8.
std::string shown_character(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return fmt::format("U+{:04X}", std::uint32_t(c));
    std::string out;
    hvx_core::utf8::append(out, c);
    return out;
}

struct Character {
    char32_t value;
    std::size_t position;  // from 1
};

// One group's digits to bytes, or its error.
std::expected<void, HexTextError> take_group(std::span<const Character> group, std::vector<std::uint8_t>& out) {
    // The group must not be empty; parse_hex_bytes skips empty ones before calling.
    const std::size_t first = group.front().position;
    // Keeps the view with its prefix for the error text, because `group` is narrowed below.
    const std::span<const Character> pasted = group;
    // A bare "0x" leaves no digits, which counts as even and adds no bytes.
    if (group.size() >= 2 && group[0].value == '0' && (group[1].value == 'x' || group[1].value == 'X'))
        group = group.subspan(2);
    // Checked before the digit count, so "12g" is reported for its "g" and not as an odd group.
    for (const Character& c : group)
        if (hex_value(c.value) < 0)
            return std::unexpected(HexTextError{HexTextError::BadCharacter{c.position, shown_character(c.value)}});
    if (group.size() % 2) {
        std::string text;
        for (const Character& c : pasted) hvx_core::utf8::append(text, c.value);
        return std::unexpected(HexTextError{HexTextError::OddGroup{first, std::move(text)}});
    }
    // Every character is known to be a digit by now, so no -1 gets into the shift: "a1" gives 10
    // << 4 | 1 = 161.
    for (std::size_t i = 0; i < group.size(); i += 2)
        out.push_back(std::uint8_t(hex_value(group[i].value) << 4 | hex_value(group[i + 1].value)));
    return {};
}

// Little-endian and without a bounds check: the caller makes sure that `at + 4` bytes exist.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

bool starts_chunk(std::span<const std::uint8_t> bytes) { return reassemble::message_type_of(bytes) != MessageType::Unknown; }

// Whether a range continues the message whose first range is `first`: both carry symmetric
// headers of the same message type and request id.
bool same_message(std::span<const std::uint8_t> first, std::span<const std::uint8_t> range) {
    // The first 3 bytes are the message type and offset 20 is the request id. Byte 3, the chunk
    // type, is left out because it differs between the intermediate chunks and the final one.
    constexpr std::size_t headers = reassemble::symmetric_header_size;
    return first.size() >= headers && range.size() >= headers && std::equal(first.begin(), first.begin() + 3, range.begin()) &&
           read_u32(first, 20) == read_u32(range, 20);
}

// A range after which the message goes on: an intermediate MSG or CLO chunk.
bool leaves_open(std::span<const std::uint8_t> range) {
    // The size test comes first so that index 3 exists; a range shorter than its headers therefore
    // ends its message.
    if (range.size() < reassemble::symmetric_header_size || range[3] != 'C') return false;
    const MessageType type = reassemble::message_type_of(range);
    return type == MessageType::Message || type == MessageType::Close;
}

// The visitor has one lambda per alternative, so adding a kind of join error stops the build until
// it gets a text here.
std::string join_error_text(const reassemble::ReassembleError& error) {
    using E = reassemble::ReassembleError;
    return std::visit(hvx_core::overloaded{
                          [](const E::NoChunks&) { return std::string("no chunk to join"); },
                          [](const E::ChunkTooShort& e) {
                              return fmt::format("chunk {} is {} bytes, shorter than its {} bytes of headers", e.index,
                                                 e.length, e.needed);
                          },
                          [](const E::NotSymmetric&) {
                              return std::string("only MSG and CLO messages are joined; an OpenSecureChannel is one chunk");
                          },
                          [](const E::NotFinal& e) {
                              return fmt::format("the message ends with {}, not a final chunk",
                                                 reassemble::chunk_type_text(e.chunk_type));
                          },
                      },
                      error.kind);
}

// Looks only at the first field named "Error": if it holds something other than a StatusCode, the
// result is none.
std::optional<std::uint32_t> error_status(const reassemble::DecodedChunk& decoded) {
    if (decoded.message_type != MessageType::Error || !decoded.body) return std::nullopt;
    for (const StructureField& field : decoded.body->fields) {
        if (field.name != "Error") continue;
        if (const auto* status = std::get_if<StatusCode>(&field.value)) return status->code;
        return std::nullopt;
    }
    return std::nullopt;
}

// Needs at least one range in `group`, since the first and last chunks are read without a test.
PastedMessage message_of(std::span<const std::uint8_t> bytes, std::vector<ChunkRange> group) {
    PastedMessage m;
    std::vector<std::vector<std::uint8_t>> chunks;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const auto chunk = bytes.subspan(group[i].start, group[i].end - group[i].start);
        chunks.emplace_back(chunk.begin(), chunk.end());
        m.total_length += chunk.size();
        // Only the first mismatch is kept. A chunk of 100 bytes that declares 60 at offset 4 as
        // chunk 0 is stored as {0, 60, 100}.
        if (chunk.size() >= 8 && !m.size_mismatch && read_u32(chunk, 4) != chunk.size())
            m.size_mismatch = SizeMismatch{i, read_u32(chunk, 4), chunk.size()};
    }
    m.chunks = std::move(group);
    const auto& last = chunks.back();
    m.last_intermediate = last.size() >= 4 && last[3] == 'C';
    if (chunks.front().size() >= 8) m.declared_size = read_u32(chunks.front(), 4);
    // A lone chunk passes through unchecked. In a larger group same_message has already required
    // 24 bytes of each range, so a chunk too short for its headers can't be the reason for a
    // failure here.
    if (auto joined = reassemble::reassemble_chunks(chunks)) {
        m.bytes = std::move(*joined);
    } else {
        m.bytes = chunks.front();
        m.join_error = join_error_text(joined.error());
    }
    // Runs after a failed join too, so the fields of the first chunk can still be shown.
    m.decoded = reassemble::decode_chunk(m.bytes, Limits{}, true);
    if (m.decoded.error) m.decode_error = reassemble::decode_error_text(*m.decoded.error);
    m.error_status = error_status(m.decoded);
    m.byte_kinds = byte_kinds(m.bytes.size(), m.decoded.fields);
    return m;
}

// Chunks are grouped by adjacency: a range joins the open group only if it matches that group's
// first range. Chunks of two interleaved requests therefore end up in separate messages.
std::vector<PastedMessage> messages_of(std::span<const std::uint8_t> bytes) {
    std::vector<PastedMessage> out;
    std::vector<ChunkRange> group;
    auto range_bytes = [&](const ChunkRange& r) { return bytes.subspan(r.start, r.end - r.start); };
    auto close = [&] {
        if (!group.empty()) out.push_back(message_of(bytes, std::move(group)));
        // The group was moved from, so it is cleared to a known empty state before it is used
        // again.
        group.clear();
    };
    for (const ChunkRange& range : cut_chunks(bytes)) {
        if (!group.empty() && !same_message(range_bytes(group.front()), range_bytes(range))) close();
        group.push_back(range);
        // A final, abort or non-joinable range ends its message at once, so a following range with
        // the same request id starts a new one.
        if (!leaves_open(range_bytes(range))) close();
    }
    // The bytes may end after an intermediate chunk; its group is still reported as a message.
    close();
    return out;
}

}  // namespace

std::string HexTextError::text() const {
    return std::visit(hvx_core::overloaded{
                          [](const BadCharacter& e) {
                              return fmt::format("character {} ({}) is not a hex digit", e.position, e.shown);
                          },
                          [](const OddGroup& e) {
                              return fmt::format("\"{}\" at character {} has an odd number of hex digits", e.group,
                                                 e.position);
                          },
                      },
                      kind);
}

std::expected<std::vector<std::uint8_t>, HexTextError> parse_hex_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::vector<Character> group;
    std::size_t position = 0;
    // Runs once more at `at == text.size()`, where `c` stays a space, so the last group needs no
    // code of its own after the loop.
    for (std::size_t at = 0; at <= text.size();) {
        char32_t c = ' ';  // the end closes the last group
        if (at < text.size()) {
            const auto step = hvx_core::utf8::scalar_at(text, at);
            // Invalid UTF-8 becomes a replacement character, which is no separator and no digit,
            // so take_group reports it at its position.
            c = step.valid ? step.value : U'\uFFFD';
            at += step.length;
            ++position;
        } else {
            ++at;
        }
        if (!is_separator(c)) {
            group.push_back({c, position});
            continue;
        }
        if (group.empty()) continue;
        // An error drops the bytes of the earlier groups as well.
        if (auto taken = take_group(group, out); !taken) return std::unexpected(std::move(taken.error()));
        group.clear();
    }
    return out;
}

std::vector<ChunkRange> cut_chunks(std::span<const std::uint8_t> bytes) {
    std::vector<ChunkRange> out;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto rest = bytes.subspan(at);
        std::size_t end = bytes.size();
        if (rest.size() >= 8 && starts_chunk(rest)) {
            const std::uint32_t size = read_u32(rest, 4);
            // A size of at least 8 keeps the loop moving forward. With 100 bytes left and a
            // declared size of 60, the cut is made only if a known message type starts at byte 60;
            // otherwise the range takes all 100 and message_of records the mismatch.
            if (size >= 8 && size <= rest.size() &&
                (size == rest.size() || (rest.size() - size >= 3 && starts_chunk(rest.subspan(size)))))
                end = at + size;
        }
        out.push_back({at, end});
        at = end;
    }
    return out;
}

std::vector<std::uint8_t> byte_kinds(std::size_t length, std::span<const DecodedField> fields) {
    std::vector<std::uint8_t> kinds(length, 0);
    for (const DecodedField& field : fields) {
        // A container spans its children, so colouring it would also mark bytes that no leaf
        // covers.
        if (field.is_container) continue;
        std::uint8_t kind = 0;
        switch (field.section) {
            case Section::MessageHeader:
            case Section::SecurityHeader: kind = 1; break;
            case Section::SequenceHeader: kind = 2; break;
            case Section::ServiceBody: kind = 3; break;
            // Leaves outside the named sections are told apart by type: 4 for a DateTime, 5 for a
            // StatusCode, 0 for others.
            default: kind = field.type_name == "DateTime" ? 4 : field.type_name == "StatusCode" ? 5 : 0; break;
        }
        // Both bounds are clamped to the message length, so no field range can write past `kinds`.
        // Where leaves overlap, the later one wins.
        const std::size_t end = std::min<std::uint64_t>(field.end, length);
        for (std::size_t i = std::min<std::uint64_t>(field.start, end); i < end; ++i) kinds[i] = kind;
    }
    return kinds;
}

void parse_chunks(PasteState& state, std::string text, std::uint8_t sample) {
    state.text = std::move(text);
    state.sample = sample;
    ++state.revision;
    state.view_position = 0;
    state.view_second = 0;
    state.view_flag = false;
    // Parses the stored copy, because the parameter has been moved from.
    auto bytes = parse_hex_bytes(state.text);
    if (!bytes) state.result = std::move(bytes.error());
    else if (bytes->empty()) state.result = NoBytes{};
    else state.result = messages_of(*bytes);
}

}  // namespace opc_core::codec::paste
