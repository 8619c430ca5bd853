/*
 * Turns packet records and recording events into rows of cells: text spans with font and colour,
 * plus an optional icon. `packet_cells` fills a row by calling the small builders in the unnamed
 * namespace, and `event_cells` does the same for a recording's rows. A cell that is left default
 * has no spans and no icon, which `paint_cell` treats as blank. The position of a cell in its
 * array is its column, so `packet_cells` must keep the same order as `packet_columns`.
 */
#include <mqtt_ui/packets/rows.hpp>

#include <mqtt_ui/packets/model.hpp>
#include <mqtt_ui/views/text.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mqtt_ui::packets {
namespace {

using tessel_ui::FontId;

constexpr FontId row_mono = FontId::monospace(12.5f);
constexpr FontId mono12 = FontId::monospace(12);
constexpr FontId prop12 = FontId::proportional(12);

// Builds the common case, a cell of one span; callers append further spans to the result when part
// of the text needs another colour.
RowCell plain(std::string text, FontId font, tessel_ui::Colour colour) {
    RowCell cell;
    cell.spans.push_back({std::move(text), font, colour});
    return cell;
}

// The text goes in as an ordinary span, so `RowCell::text()` reads it as for a plain cell, and the
// icon is only added beside it.
RowCell icon_cell(std::string_view glyph, tessel_ui::Colour glyph_colour, std::string text, tessel_ui::Colour colour) {
    RowCell cell = plain(std::move(text), prop12, colour);
    cell.icon = std::pair{glyph, glyph_colour};
    return cell;
}

// Chooses by MQTT packet type. PUBLISH (3) and SUBSCRIBE (8) show a QoS digit; other types show
// their first byte in hex instead, so a PINGREQ that starts with 0xC0 reads "C0".
RowCell qos_cell(const mqtt_engine::PacketRecord& p, const tessel_ui::theme::Colours& c) {
    // A record without a QoS holds the `none` marker, which must not be printed as a number, so it
    // shows as 0.
    const auto digit = [&] { return std::to_string(p.qos == mqtt_engine::PacketRecord::none ? 0 : p.qos); };
    if (p.packet_type == 3) {
        RowCell cell = plain(digit(), mono12, c.text);
        // The flags are separate spans because they take the warning colour while the digit does
        // not. A retained duplicate at QoS 1 reads "1 R D".
        if (p.retain) cell.spans.push_back({" R", mono12, c.warn});
        if (p.dup) cell.spans.push_back({" D", mono12, c.warn});
        return cell;
    }
    if (p.packet_type == 8) return plain(digit(), mono12, c.text);
    // An empty record has no front byte to read, so it shows "00".
    return plain(fmt::format("{:02X}", p.bytes.empty() ? 0 : p.bytes.front()), mono12, c.text_muted);
}

// The checks run in order of precedence and the first match wins: a sequence gap hides a missing
// acknowledgement, and both hide the reason code. A packet with none of them gets a blank cell.
RowCell reason_cell(const mqtt_engine::PacketRecord& p, bool holding_acks, const tessel_ui::theme::Colours& c) {
    if (p.seq_gap) return icon_cell(tessel_ui::icons::alert_triangle, c.warn, fmt::format("seq gap {}", p.seq_gap->lost), c.text);
    if (waiting_for_ack(p, holding_acks)) return icon_cell(tessel_ui::icons::hourglass, c.warn, "not acked", c.text);
    if (p.code) {
        const std::uint8_t code = *p.code;
        std::string text = fmt::format("0x{:02X} {}", code, mqtt_core::reason_code_name(code, p.packet_type, p.mqtt5));
        // Any code but 0 refuses the connection (a CONNACK: MQTT 3.1.1 refuses with 1 to 5) or says why
        // the broker ended it (a DISCONNECT).
        const bool refusal = (p.packet_type == 2 || p.packet_type == 14) && code != 0;
        // From 0x80 up a code means failure for any packet type. Below that it depends on the
        // type: 0x01 in a CONNACK (2) is a refusal and gets the icon, while 0x01 in a SUBACK is a
        // granted QoS and stays muted.
        if (code >= 0x80 || refusal) return icon_cell(tessel_ui::icons::x_circle, c.bad, std::move(text), c.text);
        return plain(std::move(text), prop12, c.text_muted);
    }
    return {};
}

}  // namespace

std::string RowCell::text() const {
    std::string out;
    for (const CellSpan& s : spans) out += s.text;
    return out;
}

const std::array<tessel_ui::widgets::GridColumn, 8>& packet_columns() {
    // Built once on the first call and kept for the life of the program, so callers may hold on to
    // the returned reference.
    static const std::array<tessel_ui::widgets::GridColumn, 8> columns{{
        {"time", std::nullopt, 118, false, false},
        {"", std::nullopt, 24, false, false},
        {"packet", std::nullopt, 132, false, false},
        {"pid", std::nullopt, 48, true, false},
        {"topic · summary", std::nullopt, 220, false, true},
        {"QoS", std::nullopt, 54, true, false},
        {"reason", std::nullopt, 124, false, false},
        {"bytes", std::nullopt, 60, true, false},
    }};
    return columns;
}

PacketRowCells packet_cells(const mqtt_engine::PacketRecord& p, bool holding_acks, const tessel_ui::theme::Colours& c) {
    PacketRowCells row;
    const bool ping = p.packet_type == 12 || p.packet_type == 13;
    const tessel_ui::Colour name_colour = ping ? c.text_muted : c.text;
    // Uses the same `waiting_for_ack` test as `reason_cell`, so a row that shows "not acked" also
    // has its marker set.
    row.marker = p.attention || waiting_for_ack(p, holding_acks);
    row.cells[0] = plain(views::format_time_ms(static_cast<std::int64_t>(p.time_ms)), row_mono, c.text_muted);
    row.cells[1] = p.outbound ? plain("→", row_mono, c.link) : plain("←", row_mono, c.text_secondary);
    row.cells[2] = plain(type_name(p.packet_type), mono12, name_colour);
    if (p.sparkplug_type)
        row.cells[2].spans.push_back(
            {fmt::format(" {}", mqtt_core::sparkplug::message_type_text(*p.sparkplug_type)), mono12, c.text_muted});
    // Without a packet id the cell stays default and is painted blank.
    if (p.packet_id) row.cells[3] = plain(std::to_string(*p.packet_id), row_mono, c.text_muted);
    // A packet without a topic shows its summary in the same column.
    if (!p.topic) {
        row.cells[4] = plain(p.summary, row_mono, c.text_muted);
    } else {
        row.cells[4] = plain(views::short_topic(*p.topic), mono12, name_colour);
        if (p.alias_topic) {
            row.cells[4].spans.push_back({" alias", FontId::proportional(12), c.text_muted});
            // Sets the topic span as well as the " alias" span, so both have size 12.5; a topic
            // without an alias keeps 12.
            for (CellSpan& s : row.cells[4].spans) s.font.size = 12.5f;
        }
    }
    row.cells[5] = qos_cell(p, c);
    row.cells[6] = reason_cell(p, holding_acks, c);
    row.cells[7] = plain(hvx_core::thousands::grouped(p.bytes.size()), row_mono, name_colour);
    return row;
}

std::array<RowCell, 5> event_cells(const mqtt_engine::recording::EventRow& e, const tessel_ui::theme::Colours& c) {
    std::array<RowCell, 5> cells;
    cells[0] = plain(views::format_time_ms(e.time_ms), row_mono, c.text_muted);
    // The event names are compared as exact text, so a change in how the recording spells them
    // would silently drop the warning colour.
    const bool alarming = e.event == "NDEATH" || e.event == "DDEATH" || e.event == "seq gap" || e.event == "refused";
    cells[1] = plain(e.event, row_mono, alarming ? c.warn : c.text);
    cells[2] = topic_cell(e.topic, c);
    cells[3] = plain(e.detail, row_mono, c.text_secondary);
    if (e.packet) cells[4] = plain(std::to_string(*e.packet), row_mono, c.link);
    return cells;
}

RowCell topic_cell(std::string_view topic, const tessel_ui::theme::Colours& c) {
    RowCell cell;
    const tessel_ui::TextJob job = views::topic_job({}, topic, c.text, c.text_muted);
    // Sections are half-open byte ranges of the job's text: one with begin 6 and end 10 yields the
    // 4 bytes from offset 6. A section without its own colour falls back to the text colour.
    for (const auto& s : job.sections)
        cell.spans.push_back({job.text.substr(s.begin, s.end - s.begin), s.format.font, s.format.colour.value_or(c.text)});
    return cell;
}

void paint_cell(const tessel_ui::widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const RowCell& content) {
    // An icon cell is painted with a single text colour, that of the first span, and its spans are
    // joined into one string. Colours of later spans have no effect here.
    if (content.icon) {
        tessel_ui::widgets::rich_grid::icon_cell(cell, fonts, content.icon->first, content.icon->second, content.text(),
                                                 content.spans.empty() ? content.icon->second : content.spans.front().colour);
        return;
    }
    if (content.spans.empty()) return;
    tessel_ui::TextJob job;
    for (const CellSpan& s : content.spans) job.append(s.text, 0, tessel_ui::TextFormat::simple(s.font, s.colour));
    tessel_ui::widgets::rich_grid::cell_job(cell, fonts, std::move(job));
}

}  // namespace mqtt_ui::packets
