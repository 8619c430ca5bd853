/*
 * Turns logged packets and tracked node state into the notes, the sequence table and the gap lines
 * of a detail pane. Records are picked newest first from the session's log, decoded again from
 * their bytes for the Sparkplug seq, turned into text rows and only then painted. The record list
 * and the row list keep the same index, which is how highlight and click find their packet. The
 * pointers handed out point into the caller's log or metrics and last only as long as those
 * elements.
 */
#include <mqtt_ui/sparkplug/sequence_table.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>
#include <mqtt_ui/sparkplug/texts.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::sparkplug {
namespace {

namespace sp = mqtt_core::sparkplug;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextJob;

constexpr std::string_view aliases_glyph = "\uE542";  // waypoints
constexpr std::string_view finding_glyph = "\uE1BE";  // equal-not
constexpr std::string_view rebirth_glyph = "\uE146";  // repeat

FontId semibold() { return FontId{12, tessel_ui::FontFamily::InterSemibold}; }
FontId prop() { return FontId::proportional(12); }

// Empty for a record without a topic, for a topic that does not parse and for one that parses as
// something other than a message. The message is returned by value because it is reached through
// the local parse result.
std::optional<sp::SparkplugTopic::Message> message_topic(const std::optional<std::string>& topic) {
    if (!topic) return std::nullopt;
    const auto parsed = sp::SparkplugTopic::parse(*topic);
    const auto* m = parsed ? parsed->as_message() : nullptr;
    return m ? std::optional(*m) : std::nullopt;
}

// Works by exclusion: a type not named here passes, DDEATH included, while a record with no
// Sparkplug type is refused.
bool carries_node_seq(std::optional<sp::MessageType> type) {
    using T = sp::MessageType;
    return type && *type != T::NDeath && *type != T::NCmd && *type != T::DCmd;
}

// The topic's levels after the fourth, joined again; empty for a node's own topic.
std::string_view sender_levels(std::string_view topic) {
    // Each round moves past one "/". In "a/b/c/d/e" the start goes 2, 4, 6, 8 and leaves "e";
    // "a/b/c/d" has no fourth "/" and gives an empty view. Deeper levels stay joined, and the
    // result points into the argument.
    std::size_t at = 0;
    for (int level = 0; level < 4; ++level) {
        at = topic.find('/', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    return topic.substr(at);
}

void aliases_note(tessel_ui::Ui& ui, const NodeNotes& in) {
    const auto& c = ui.colours();
    // A device selection looks at the device's own metrics, so the wording below switches to DDATA
    // and DBIRTH with it. Without a suitable metric there is no example to give and the note is
    // left out.
    const mqtt_engine::MetricState* m = aliased_metric(in.device ? in.device->metrics : in.node.metrics);
    if (!m) return;
    const bool device = in.device != nullptr;
    TextJob job;
    add(job, "Aliases.", semibold(), c.text);
    add(job, fmt::format(" {} carries ", device ? "DDATA" : "NDATA"), prop(), c.text_secondary);
    // The alias can be read unchecked because aliased_metric only returns metrics that have one.
    add(job, fmt::format("alias {}", *m->alias), mono(), c.text);
    add(job, " and no name; ", prop(), c.text_secondary);
    add(job, m->name, mono(), c.text);
    add(job, fmt::format(" comes from the {}", device ? "DBIRTH" : "NBIRTH"), prop(), c.text_secondary);
    if (in.birth_packet) {
        const auto at = std::int64_t(in.birth_packet->time_ms);
        add(job, fmt::format(" at {} ({} ago)", views::format_clock_ms(at), views::format_duration_ms(in.now_ms - at)), prop(), c.text_secondary);
    }
    add(job, ". A host that missed the birth cannot name a single metric: it asks for a Rebirth.", prop(), c.text_secondary);
    views::icon_note(ui, aliases_glyph, std::move(job), false);
}

void finding_notes(tessel_ui::Ui& ui, const NodeNotes& in) {
    if (!in.session) return;
    const auto& c = ui.colours();
    for (const proto::GatewayFinding& f : in.findings) {
        // Both must match: the same topic can turn up on another connection, and one connection
        // carries many topics.
        if (f.conn != in.session->conn_id || f.topic != in.data_topic) continue;
        TextJob job;
        add(job, f.title, semibold(), c.text);
        add(job, f.detail, prop(), c.text_secondary);  // the text starts with its own blank
        views::icon_note(ui, finding_glyph, std::move(job), true);
    }
}

void rebirth_note(tessel_ui::Ui& ui, const NodeNotes& in) {
    if (!in.node.problem) return;
    const auto& c = ui.colours();
    TextJob job;
    add(job, "A rebirth is due.", semibold(), c.text);
    add(job, fmt::format(" {}.", *in.node.problem), prop(), c.text_secondary);
    views::icon_note(ui, rebirth_glyph, std::move(job), false);
}

std::vector<views::TableRow> table_cells(std::span<const SeqRow> rows, const tessel_ui::theme::Colours& c) {
    std::vector<views::TableRow> out;
    for (const SeqRow& r : rows) {
        TextJob message;
        add(message, r.message, mono(), c.text);
        add(message, " " + r.sender, mono(), c.text_muted);
        TextJob mark;
        // An unmarked row still gets an empty fourth cell, so that each row has as many cells as
        // the table has columns.
        if (r.mark != SeqRow::Mark::None) add(mark, r.mark_text, prop(), r.mark == SeqRow::Mark::Gap ? c.warn : c.text_muted);
        out.push_back({TextJob::simple(r.seq, mono(), c.text), std::move(message), TextJob::simple(r.time, mono(), c.text_muted),
                       std::move(mark)});
    }
    return out;
}

// The header is drawn before the session check, so the section keeps its title when there is no
// session to list. A click comes back as a row index and is translated into the packet-log number
// that row carries.
std::optional<std::uint64_t> sequence_section(tessel_ui::Ui& ui, const NodeNotes& in) {
    tessel_ui::widgets::section_header(ui, "Sequence", in.device ? "shared with the node" : "0\u2013255, wraps", false);
    if (!in.session) return std::nullopt;
    const auto records = recent_node_packets(in.session->packets, in.node.group_id, in.node.edge_node_id, sequence_rows_max);
    const std::vector<SeqRow> rows = sequence_rows(records, in.node.edge_node_id);
    static const std::vector<views::TableColumn> columns{{"seq", 40, true}, {"message", 0, false}, {"time", 96, false}, {"", 70, false}};
    const auto clicked = views::compact_table(ui, columns, table_cells(rows, ui.colours()),
                                       [&](std::size_t i) { return sequence_row_highlighted(records, i); }, true);
    if (!clicked) return std::nullopt;
    return rows[*clicked].packet;
}

void gaps_section(tessel_ui::Ui& ui, const NodeNotes& in) {
    // Returning before the header keeps an empty section from showing.
    if (in.node.seq_gaps.empty()) return;
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "Gaps", std::nullopt, false);
    for (const GapLine& g : gap_lines(in.node.seq_gaps)) {
        TextJob job;
        add(job, g.time, mono(), c.text_muted);
        add(job, g.counts, prop(), c.text_secondary);
        add(job, g.lost, prop(), c.warn);
        add(job, g.found_by, prop(), c.text_secondary);
        views::paragraph(ui, std::move(job));
    }
}

}  // namespace

std::optional<std::uint64_t> packet_seq(const mqtt_engine::PacketRecord& record) {
    mqtt_core::DecodeOptions options;
    // An MQTT 5 PUBLISH may carry a topic alias in place of its topic, so the decoder is given the
    // topic the log recorded.
    options.alias_topic = record.topic;
    // The version decides whether property fields are expected in the bytes; MQTT 3.1.1 packets
    // have none.
    options.version = record.mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
    const auto decoded = mqtt_core::decode_packet(record.bytes, options);
    if (!decoded) return std::nullopt;
    const auto* publish = std::get_if<mqtt_core::Publish>(&decoded->packet);
    if (!publish) return std::nullopt;
    const auto payload = sp::pb::decode_payload(publish->payload);
    if (!payload) return std::nullopt;
    return payload->seq;
}

std::vector<const mqtt_engine::PacketRecord*> recent_node_packets(const std::deque<mqtt_engine::PacketRecord>& log, std::string_view group,
                                                                  std::string_view edge_node, std::size_t limit) {
    std::vector<const mqtt_engine::PacketRecord*> out;
    // New records sit at the back of the log, so the walk runs backwards and stops once the limit
    // is reached. The type is checked first, which spares parsing the topic of records that cannot
    // qualify.
    for (auto it = log.rbegin(); it != log.rend() && out.size() < limit; ++it) {
        if (!carries_node_seq(it->sparkplug_type)) continue;
        // Whole levels, not a substring: node "P1" is not node "P10", nor a device named "P1".
        const auto m = message_topic(it->topic);
        if (m && m->group_id == group && m->edge_node_id == edge_node) out.push_back(&*it);
    }
    return out;
}

const mqtt_engine::PacketRecord* latest_birth_packet(const std::deque<mqtt_engine::PacketRecord>& log, std::string_view group,
                                                     std::string_view edge_node, std::optional<std::string_view> device) {
    const auto wanted = device ? sp::MessageType::DBirth : sp::MessageType::NBirth;
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        // A record without a Sparkplug type compares unequal to the wanted one and is skipped here
        // too.
        if (it->sparkplug_type != wanted) continue;
        const auto m = message_topic(it->topic);
        if (m && m->group_id == group && m->edge_node_id == edge_node && (!device || m->device_id == *device)) return &*it;
    }
    return nullptr;
}

std::vector<SeqRow> sequence_rows(std::span<const mqtt_engine::PacketRecord* const> newest_first, std::string_view edge_node) {
    std::vector<std::optional<std::uint64_t>> seqs;
    seqs.reserve(newest_first.size());
    // All seqs are decoded before any row is built, because the wrap test on a row needs the seq
    // of the next older one.
    for (const auto* r : newest_first) seqs.push_back(packet_seq(*r));
    std::vector<SeqRow> out;
    for (std::size_t i = 0; i < newest_first.size(); ++i) {
        const mqtt_engine::PacketRecord& r = *newest_first[i];
        SeqRow row;
        row.seq = seqs[i] ? std::to_string(*seqs[i]) : std::string(dash);
        if (r.sparkplug_type) row.message = sp::message_type_text(*r.sparkplug_type);
        const std::string_view levels = r.topic ? sender_levels(*r.topic) : std::string_view();
        row.sender = levels.empty() ? std::string(edge_node) : std::string(levels);
        row.time = views::format_time_ms(std::int64_t(r.time_ms));
        // Two different numbers meet here: r.seq counts records in the packet log, while the
        // Sparkplug counter is in seqs.
        row.packet = r.seq;
        // The gap is taken from the record, not worked out again, and it wins over a wrap. For
        // seqs 1, 0, 255 the middle row is marked as the wrap, since its older neighbour follows
        // it in the list. The oldest row has no neighbour and so never shows a wrap, and a seq
        // that did not decode matches neither 0 nor 255.
        if (r.seq_gap) {
            row.mark = SeqRow::Mark::Gap;
            row.mark_text = fmt::format("gap {}", r.seq_gap->lost);
        } else if (seqs[i] == 0u && i + 1 < seqs.size() && seqs[i + 1] == 255u) {
            row.mark = SeqRow::Mark::Wrap;
            row.mark_text = "255 \u2192 0";
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<GapLine> gap_lines(const std::deque<mqtt_engine::SeqGap>& gaps) {
    std::vector<GapLine> out;
    // The newest gap is at the back of the deque, hence the reverse walk.
    for (auto it = gaps.rbegin(); it != gaps.rend() && out.size() < gap_lines_max; ++it)
        out.push_back({views::format_clock_ms(std::int64_t(it->time)),
                       fmt::format("   seq {} expected, {} arrived \u00b7 ", it->expected, it->got),
                       fmt::format("{} lost", it->lost), fmt::format(" \u00b7 found by {}", it->text)});
    return out;
}

const mqtt_engine::MetricState* aliased_metric(std::span<const mqtt_engine::MetricState> birth) {
    const auto found = std::find_if(birth.begin(), birth.end(), [](const mqtt_engine::MetricState& m) {
        // The Sparkplug type codes run without a hole from Int8 to the floating point Double, so
        // two comparisons cover the numeric types; Boolean and String come after Double and drop
        // out.
        const bool numeric = m.datatype && *m.datatype >= sp::datatype::Int8 && *m.datatype <= sp::datatype::Double;
        // The prefix test excludes any name beginning with "bdSeq", whereas the alarm code must
        // match in full.
        return m.alias && numeric && !m.name.starts_with("bdSeq") && m.name != "alarm_code";
    });
    return found == birth.end() ? nullptr : &*found;
}

std::optional<std::uint64_t> notes_and_sequence(tessel_ui::Ui& ui, const NodeNotes& in) {
    aliases_note(ui, in);
    finding_notes(ui, in);
    rebirth_note(ui, in);
    // The click is held back until the gaps are drawn; returning at once would drop that section
    // from the frame in which the user clicks.
    const auto clicked = sequence_section(ui, in);
    gaps_section(ui, in);
    return clicked;
}

}  // namespace mqtt_ui::sparkplug
