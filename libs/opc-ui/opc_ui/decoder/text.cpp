/*
 * Turns the paste parser's findings about one message into short display texts, without touching
 * the message or keeping state. message_notes is the centre: it collects the label or the stopping
 * point, the result of size_note, the status, leftover bytes and an incomplete message, in that
 * order. The other functions supply its parts or serve the banner of a decode that stopped.
 */
#include <opc_ui/decoder/text.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::decoder {
namespace {

using opc_core::codec::paste::PastedMessage;
using opc_core::codec::reassemble::MessageType;
namespace icons = tessel_ui::icons;

std::string grouped(std::size_t n) { return views::format_grouped(double(n), 0); }

// The number is grouped and the noun chosen by it; zero takes the plural.
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", grouped(n), n == 1 ? one : many);
}

// The note on the message's sizes: a header that disagrees with the bytes pasted, the chunks that
// were joined, or the one size that matches.
std::optional<Note> size_note(const PastedMessage& m) {
    // Bytes that are no chunk have no header: what would be its size field is just data.
    if (m.decoded.message_type == MessageType::Unknown) return std::nullopt;
    // A disagreement outranks the notes below. With a single chunk its number is left out: "header
    // says 120 bytes, pasted 96".
    if (const auto& mismatch = m.size_mismatch) {
        const std::string header = m.chunks.size() <= 1 ? std::string("header") : fmt::format("chunk {} header", mismatch->index + 1);
        return Note{fmt::format("{} says {} bytes, pasted {}", header, mismatch->declared, mismatch->length),
                    icons::alert_triangle, NoteKind::Warn};
    }
    if (m.chunks.size() >= 2 && !m.join_error)
        return Note{fmt::format("{} joined, sizes match", counted(m.chunks.size(), "chunk", "chunks")), icons::check, NoteKind::Ok};
    // Reached also after a failed join. A missing or different declared size ends in no note at
    // all.
    if (m.declared_size && *m.declared_size == m.total_length)
        return Note{fmt::format("MessageSize {} matches", *m.declared_size), icons::check, NoteKind::Ok};
    return std::nullopt;
}

}  // namespace

// Checks the type first, as bytes that are no chunk have neither a type code nor a service worth
// showing.
std::string message_label(const PastedMessage& m) {
    const MessageType type = m.decoded.message_type;
    if (type == MessageType::Unknown) return "Not a UA TCP chunk";
    const std::string_view code = opc_core::codec::reassemble::message_type_text(type);
    // The decoder names the structure of a connection message too ("Hello"); only the secure
    // messages carry a service.
    const bool secure = type == MessageType::Message || type == MessageType::Open || type == MessageType::Close;
    if (!secure || !m.decoded.service) return std::string(code);
    return fmt::format("{} \u00b7 {}", code, *m.decoded.service);
}

std::optional<std::string> decode_error_text(const PastedMessage& m) {
    if (!m.decoded.error) return std::nullopt;
    return opc_core::codec::reassemble::decode_error_text(*m.decoded.error);
}

// With an error this is an offset, so an error at offset 40 means the bytes 0 to 39 came before
// it.
std::size_t decoded_up_to(const PastedMessage& m) {
    if (m.decoded.error) return std::size_t(m.decoded.error->offset);
    return m.bytes.size();
}

std::string status_text(std::uint32_t code) {
    if (const auto name = opc_core::codec::text::status_name(code)) return std::string(*name);
    // Bad is tested before Uncertain, and what is neither counts as Good.
    const std::string_view word = opc_core::is_bad(code) ? "Bad" : opc_core::is_uncertain(code) ? "Uncertain" : "Good";
    return fmt::format("{}_0x{:08X}", word, code & 0xFFFF0000u);
}

// The order of the pushes is the order of the chips, so a new note's place here decides where it
// is seen.
std::vector<Note> message_notes(const PastedMessage& m) {
    std::vector<Note> out;
    if (!m.decoded.error) out.push_back({message_label(m), icons::check_circle_2, NoteKind::Ok});
    else out.push_back({fmt::format("Stopped at byte {}", decoded_up_to(m)), icons::x_circle, NoteKind::Error});
    if (auto size = size_note(m)) out.push_back(std::move(*size));
    if (m.error_status) out.push_back({status_text(*m.error_status), std::nullopt, NoteKind::Error});
    if (m.decoded.trailing_bytes != 0)
        out.push_back({fmt::format("{} left over", counted(m.decoded.trailing_bytes, "byte", "bytes")), std::nullopt, NoteKind::Warn});
    // Here the join is incomplete simply because its end is absent, so that reason is shown
    // instead of join_error.
    if (m.last_intermediate)
        out.push_back({"the final chunk of this message is not pasted", icons::alert_triangle, NoteKind::Warn});
    else if (m.join_error)
        out.push_back({fmt::format("{} not joined: {}", counted(m.chunks.size(), "chunk", "chunks"), *m.join_error),
                       icons::alert_triangle, NoteKind::Warn});
    return out;
}

}  // namespace opc_ui::decoder
