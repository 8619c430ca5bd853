/*
 * Builds the display forms of a PUBLISH payload: one summarising line, and a list of rows with
 * byte ranges. Both first ask whether the topic is that of a Sparkplug message and, if so, use the
 * protobuf reader. They differ when the protobuf is broken: the summary drops it and describes the
 * bytes as text or hex, while the row builder keeps what was read and adds a row for the stop.
 * Other payloads that are not empty get one row whose value is the summary line.
 */
#include <mqtt_core/sparkplug/explain.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_core {
namespace {

// Only edge node and device messages carry protobuf payloads; STATE carries JSON (Sparkplug 3.0 §7.1).
bool is_sparkplug_message(std::optional<std::string_view> topic) {
    if (!topic) return false;
    auto parsed = sparkplug::SparkplugTopic::parse(*topic);
    return parsed && parsed->as_message();
}

}  // namespace

std::string describe_payload(std::span<const std::uint8_t> payload, std::optional<std::string_view> topic,
                             std::size_t max_chars) {
    if (payload.empty()) return {};
    if (is_sparkplug_message(topic)) {
        if (auto p = sparkplug::pb::decode_payload(payload)) {
            const std::size_t n = p->metrics.size();
            std::string seq = p->seq ? fmt::format(" · seq {}", *p->seq) : std::string();
            return fmt::format("Sparkplug B · {} metric{}{}", n, n == 1 ? "" : "s", seq);
        }
    }
    // One pass collapses white space until the text is longer than `max_chars`; characters are
    // counted as scalars, and `cut_at` remembers where the first max_chars - 1 of them end. Past that
    // point the text shown is settled, and the rest is only checked for validity.
    const auto as_hex = [&] {
        const auto head = payload.first(std::min<std::size_t>(payload.size(), 16));
        return payload.size() > 16 ? hex_spaced(head) + " …" : hex_spaced(head);
    };
    std::string out;
    out.reserve(std::min(payload.size(), max_chars * 4 + 4));
    std::size_t chars = 0, cut_at = 0;
    // One character is held back for the ellipsis. With max_chars 5, "abcdefg" is cut after 4
    // characters and shown as "abcd…", while "abcde" is shown whole.
    const std::size_t keep = max_chars == 0 ? 0 : max_chars - 1;
    const auto add = [&](const char* data, std::size_t n) {
        if (chars == keep) cut_at = out.size();
        ++chars;
        out.append(data, n);
    };
    bool pending_blank = false;
    for (std::size_t i = 0; i < payload.size();) {
        if (chars > max_chars) {
            // i stands on a character boundary here, so checking the remainder alone is enough.
            // One invalid byte far behind the visible text still turns the whole line into hex.
            if (!text::valid_utf8(payload.subspan(i))) return as_hex();
            break;
        }
        const std::uint8_t b = payload[i];
        const bool ascii = b < 0x80;
        const text::Scalar s = ascii ? text::Scalar{b, 1} : text::decode_at(payload, i);
        if (s.length == 0) return as_hex();
        if (ascii ? b == ' ' || (b >= 0x09 && b <= 0x0D) : text::is_white_space(s.value)) {
            // A blank is owed only once some text stands before it, and is written only when more
            // text follows. Leading and trailing white space therefore vanish, and a payload of
            // nothing but white space gives an empty line.
            pending_blank = !out.empty();
        } else {
            if (pending_blank) add(" ", 1);
            add(reinterpret_cast<const char*>(payload.data() + i), s.length);
            pending_blank = false;
        }
        i += s.length;
    }
    if (chars > max_chars) {
        out.resize(cut_at);
        out += "…";
    }
    return out;
}

}  // namespace mqtt_core

namespace mqtt_core::sparkplug::pb {

std::vector<WireField> explain_publish_payload(std::span<const std::uint8_t> payload, std::size_t offset,
                                               std::optional<std::string_view> topic, bool retain) {
    std::vector<WireField> rows;
    const std::size_t end = offset + payload.size();
    if (is_sparkplug_message(topic) && !payload.empty()) {
        PayloadRead read = read_payload(payload);
        // Two more than the reader's rows: the section header and a possible stop row.
        rows.reserve(read.rows.size() + 2);
        rows.push_back({"Payload", "", fmt::format("Sparkplug B protobuf · {} bytes", payload.size()), offset, end, true,
                        FieldKind::Payload, 0});
        for (auto& r : read.rows) {
            // The reader counts from the payload's first byte. With offset 10, a row at 2 to 5
            // becomes 12 to 15, and it moves one level down to sit under the header.
            r.start += offset;
            r.end += offset;
            r.depth = static_cast<std::uint8_t>(std::min(r.depth + 1, 255));
            rows.push_back(std::move(r));
        }
        if (read.error)
            rows.push_back({"protobuf stops here", "", std::move(read.error->message),
                            offset + std::min(payload.size(), read.error->at), end, false, FieldKind::Reason, 1});
        return rows;
    }
    if (payload.empty())
        rows.push_back({"Payload", "empty", retain ? "zero length: clears the retained message" : "zero length", offset,
                        end, false, FieldKind::Payload, 0});
    else
        rows.push_back({"Payload", fmt::format("{} bytes", payload.size()), describe_payload(payload, topic, 120),
                        offset, end, false, FieldKind::Payload, 0});
    return rows;
}

}  // namespace mqtt_core::sparkplug::pb
