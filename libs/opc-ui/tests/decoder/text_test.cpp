// The label, notes and decode-error text of pasted messages, over chunks of a session built with
// the project's own stack and cut, joined, padded or broken the ways a paste goes wrong.
#include "ua_session_chunks.hpp"

#include <opc_ui/decoder/view.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace opc_ui::decoder {
// Failures show the notes as a user reads them.
void PrintTo(const Note& note, std::ostream* out) {
    *out << "{\"" << note.text << "\", " << (note.icon ? "icon" : "no icon") << ", kind " << int(note.kind) << "}";
}
}  // namespace opc_ui::decoder

namespace {

using opc_ui::decoder::Note;
using opc_ui::decoder::NoteKind;
using opc_ui::decoder::decode_error_text;
using opc_ui::decoder::decoded_up_to;
using opc_ui::decoder::message_label;
using opc_ui::decoder::message_notes;
using opc_core::codec::paste::PastedMessage;
using opc_core::codec::paste::PasteState;
using opc_ui_test::session::Bytes;
namespace session = opc_ui_test::session;
namespace icons = tessel_ui::icons;

// Sends the bytes through the same hex text parser as a user's paste. `std::get` throws when the
// result holds no messages, which fails the calling test. The vector is returned by value because
// `state` ends with the function.
std::vector<PastedMessage> pasted(const Bytes& bytes) {
    PasteState state;
    opc_core::codec::paste::parse_chunks(state, hvx_core::hex::spaced(bytes), opc_core::codec::paste::own_text_sample);
    return std::get<std::vector<PastedMessage>>(state.result);
}

// Overwrites four bytes in little-endian order, the byte order of UA TCP: 8192 is 0x2000 and
// becomes 00 20 00 00. `bytes` is a copy, so the caller's chunk stays whole. The range is not
// checked; `at + 4` must not exceed the size.
Bytes with_u32(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return bytes;
}

// Drops bytes from the end. `missing` must not be larger than the size, or the end iterator would
// lie before the beginning.
Bytes cut(const Bytes& bytes, std::size_t missing) { return Bytes(bytes.begin(), bytes.end() - std::ptrdiff_t(missing)); }

// A read cut into three chunks of one request.
Bytes read_in_chunks(std::size_t count) {
    auto parts = session::chunks(ua::wire::MessageType::Message, session::read_request(), 9, 60);
    // The `min` makes `resize` shrink only. A count of 99 keeps all the chunks there are, where a
    // plain resize would append empty ones; a count of 2 drops the third, which is the final
    // chunk.
    parts.resize(std::min(parts.size(), count));
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Three builders that differ in the kind alone, so the table below reads as text and icon.
// `std::nullopt` stands for a note drawn without an icon.
Note ok_note(std::string text, std::optional<std::string_view> icon) { return {std::move(text), icon, NoteKind::Ok}; }
Note warn_note(std::string text, std::optional<std::string_view> icon) { return {std::move(text), icon, NoteKind::Warn}; }
Note bad_note(std::string text, std::optional<std::string_view> icon) { return {std::move(text), icon, NoteKind::Error}; }

// One paste and what is expected of its first message. The notes are compared as a whole vector,
// so their order, icons and kinds matter as much as their texts.
struct NotesCase {
    const char* name;
    Bytes bytes;
    std::string label;
    std::vector<Note> notes;
};

class PastedNotes : public testing::TestWithParam<NotesCase> {};

// Looks at the first message only, so further messages in a paste would go unnoticed here. The
// emptiness check comes first because `front()` on an empty vector is undefined.
TEST_P(PastedNotes, LabelAndNotes) {
    const NotesCase& c = GetParam();
    const auto messages = pasted(c.bytes);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(message_label(messages.front()), c.label);
    EXPECT_EQ(message_notes(messages.front()), c.notes);
}

// Shared by the table and the later tests. They are const, and each test that cuts or patches them
// works on a copy.
const Bytes read_message_bytes = session::read();
const Bytes hello_bytes = session::hello();

// Surplus bytes give two warnings: the size mismatch and a count of what is left over, with "byte"
// or "bytes" to match. An unknown status keeps its severity and its upper half only: 0x8FFF1234
// reads `Bad_0x8FFF0000`, while 0x40120000 has the severity bits of Uncertain. Without the final
// chunk the label is the bare "MSG", as no service is decoded. The case names become test names,
// so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pastes, PastedNotes,
    testing::Values(
        NotesCase{"clean_read", read_message_bytes, "MSG \u00b7 ReadRequest",
                  {ok_note("MSG \u00b7 ReadRequest", icons::check_circle_2), ok_note(fmt::format("MessageSize {} matches", read_message_bytes.size()), icons::check)}},
        NotesCase{"hello_has_no_service_name", hello_bytes, "HEL",
                  {ok_note("HEL", icons::check_circle_2), ok_note(fmt::format("MessageSize {} matches", hello_bytes.size()), icons::check)}},
        NotesCase{"three_joined_chunks", read_in_chunks(99), "MSG \u00b7 ReadRequest",
                  {ok_note("MSG \u00b7 ReadRequest", icons::check_circle_2), ok_note("3 chunks joined, sizes match", icons::check)}},
        NotesCase{"final_chunk_missing", read_in_chunks(2), "MSG",
                  {ok_note("MSG", icons::check_circle_2), warn_note("the final chunk of this message is not pasted", icons::alert_triangle)}},
        NotesCase{"one_byte_left_over", session::join({read_message_bytes, {0x00}}), "MSG \u00b7 ReadRequest",
                  {ok_note("MSG \u00b7 ReadRequest", icons::check_circle_2),
                   warn_note(fmt::format("header says {} bytes, pasted {}", read_message_bytes.size(), read_message_bytes.size() + 1), icons::alert_triangle),
                   warn_note("1 byte left over", std::nullopt)}},
        NotesCase{"two_bytes_left_over", session::join({read_message_bytes, {0x00, 0x00}}), "MSG \u00b7 ReadRequest",
                  {ok_note("MSG \u00b7 ReadRequest", icons::check_circle_2),
                   warn_note(fmt::format("header says {} bytes, pasted {}", read_message_bytes.size(), read_message_bytes.size() + 2), icons::alert_triangle),
                   warn_note("2 bytes left over", std::nullopt)}},
        NotesCase{"known_error_status", session::error(0x80130000), "ERR",
                  {ok_note("ERR", icons::check_circle_2), ok_note(fmt::format("MessageSize {} matches", session::error(0x80130000).size()), icons::check),
                   bad_note("Bad_SecurityChecksFailed", std::nullopt)}},
        NotesCase{"unknown_bad_status", session::error(0x8FFF1234), "ERR",
                  {ok_note("ERR", icons::check_circle_2), ok_note(fmt::format("MessageSize {} matches", session::error(0x8FFF1234).size()), icons::check),
                   bad_note("Bad_0x8FFF0000", std::nullopt)}},
        NotesCase{"unknown_uncertain_status", session::error(0x40120000), "ERR",
                  {ok_note("ERR", icons::check_circle_2), ok_note(fmt::format("MessageSize {} matches", session::error(0x40120000).size()), icons::check),
                   bad_note("Uncertain_0x40120000", std::nullopt)}},
        NotesCase{"not_a_chunk", Bytes{0x01, 0x02, 0x03, 0x04, 0x05}, "Not a UA TCP chunk",
                  {bad_note("Stopped at byte 0", icons::x_circle)}},
        // Nine bytes that are no chunk have no header whose size could disagree with them.
        NotesCase{"not_a_chunk_of_header_length", Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, "Not a UA TCP chunk",
                  {bad_note("Stopped at byte 0", icons::x_circle)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cuts the hello by one byte and by two, the smallest pair that tests both the singular and the
// plural ending.
TEST(PastedDecodeError, TruncationCountsTheMissingBytes) {
    struct Case {
        std::size_t missing;
        const char* ending;
    };
    for (const Case c : {Case{1, "needs 1 more byte"}, Case{2, "needs 2 more bytes"}}) {
        const auto messages = pasted(cut(hello_bytes, c.missing));
        ASSERT_EQ(messages.size(), 1u);
        const auto text = decode_error_text(messages.front());
        ASSERT_TRUE(text);
        const std::size_t end = hello_bytes.size() - c.missing;
        // `rfind` with position 0 can match only at the very start, so this checks a prefix
        // without searching the rest of the text.
        EXPECT_EQ(text->rfind(fmt::format("message ends at byte {}, ", end), 0), 0u) << *text;
        EXPECT_TRUE(text->ends_with(c.ending)) << *text;
        const auto notes = message_notes(messages.front());
        EXPECT_EQ(notes.front().kind, NoteKind::Error);
        // The note must give the same position as `decoded_up_to`. That can be smaller than `end`,
        // because a field whose bytes are only partly there does not count as decoded.
        EXPECT_EQ(notes.front().text, fmt::format("Stopped at byte {}", decoded_up_to(messages.front())));
    }
}

// Keeps 100 bytes of the read and overwrites the size field, which starts at offset 4 after the
// three type letters and the chunk letter. The header then claims far more than was pasted. The
// mismatch is expected second, behind the note on the message itself.
TEST(PastedNotesSize, HeaderLargerThanThePaste) {
    const Bytes bytes = with_u32(Bytes(read_message_bytes.begin(), read_message_bytes.begin() + 100), 4, 8192);
    const auto notes = message_notes(pasted(bytes).front());
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[1], warn_note("header says 8192 bytes, pasted 100", icons::alert_triangle));
}

// The response is decoded twice. The first, clean run tells where the value's Variant begins, so
// no offset is written down here; the second run decodes the same bytes with that one byte
// changed.
TEST(PastedDecodeError, OtherFailuresNameFieldAndByte) {
    // A Variant encoding mask the standard does not define, in place of the response's value.
    Bytes broken = session::read_response();
    // `front()` refers into a temporary vector that is gone after this statement, so the message
    // has to be copied; a reference would dangle.
    const auto clean = pasted(broken).front();
    const auto value = std::find_if(clean.decoded.fields.begin(), clean.decoded.fields.end(),
                                    [](const auto& f) { return f.type_name == std::string_view("Variant"); });
    ASSERT_NE(value, clean.decoded.fields.end());
    // Used directly as an index into the pasted bytes, which relies on field offsets being counted
    // from the first byte of the chunk.
    const std::size_t mask = std::size_t(value->start);
    // Proves that the offset hits the encoding mask before it is overwritten: 0x0B is 11, the
    // built-in type number of Double. If the session's response carried another type, the test
    // would stop here instead of breaking some unrelated byte.
    ASSERT_EQ(broken[mask], 0x0B) << "the Variant mask of a Double";
    // The low six bits of the mask hold the type number, here 63, and the two array bits above
    // them stay clear. The type number alone makes the decoder fail.
    broken[mask] = 0x3F;
    const auto messages = pasted(broken);
    const auto text = decode_error_text(messages.front());
    ASSERT_TRUE(text);
    // The blank before and the colon after keep the number whole, so byte 5 would not be found
    // inside byte 50.
    EXPECT_NE(text->find(fmt::format(" at byte {}: ", mask)), std::string::npos) << *text;
    // All bytes before the bad mask are decoded, so the stop position is the offset of the mask
    // itself.
    EXPECT_EQ(decoded_up_to(messages.front()), mask);
}

// For a whole message `decoded_up_to` is the message size, one past the last byte, not the index
// of the last byte.
TEST(PastedDecodeError, NoneForAWholeMessage) {
    EXPECT_FALSE(decode_error_text(pasted(read_message_bytes).front()));
    EXPECT_EQ(decoded_up_to(pasted(read_message_bytes).front()), read_message_bytes.size());
}

}  // namespace
