/*
 * Turns the tracker's state for one edge node or device into the texts its detail shows, without
 * drawing anything. A Sender picks between the node and one of its devices, and sender_online and
 * sender_metrics make that choice for the rest. Times and metrics come from the tracker, the
 * birth's seq from the logged packet, and the lag from decoding the last payload on the DATA
 * topic. Missing data becomes a dash, a question mark or an absent row, never an error.
 */
#include <mqtt_ui/sparkplug/node_facts.hpp>

#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/sparkplug/sequence_table.hpp>
#include <mqtt_ui/sparkplug/texts.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::sparkplug {
namespace {

namespace sp = mqtt_core::sparkplug;

std::string decimal_or_dash(std::optional<std::uint64_t> n) { return n ? std::to_string(*n) : std::string(dash); }

// The lag from the source's read to the DDATA: the payload's timestamp minus its first metric's, in
// ms; none unless the device's latest DATA carries both and the payload's is not the older one.
std::optional<std::uint64_t> data_lag(const mqtt_engine::ConnState* session, std::string_view data_topic) {
    if (!session) return std::nullopt;
    // The topic table keeps the last raw payload, so the lag is decoded afresh on each call. A
    // payload sent at 1012 whose first metric was stamped 1000 gives 12 ms.
    const auto entry = session->topics.find(data_topic);
    if (entry == session->topics.end() || !entry->second.last) return std::nullopt;
    const auto payload = sp::pb::decode_payload(entry->second.last->payload);
    if (!payload || !payload->timestamp || payload->metrics.empty() || !payload->metrics.front().timestamp) return std::nullopt;
    const std::uint64_t sent = *payload->timestamp, read = *payload->metrics.front().timestamp;
    // Both stamps are unsigned: without this check a metric stamped later than its payload would
    // wrap round to a huge lag.
    if (sent < read) return std::nullopt;
    return sent - read;
}

// The columns the DataSet gives something for: a name, a type or a cell in one of its rows.
std::size_t filled_columns(const sp::DataSet& d) {
    // Two names, three types and a longest row of five cells give 5. Names, types and rows come
    // from a peer and need not agree in length.
    std::size_t n = std::max(d.columns.size(), d.types.size());
    for (const auto& row : d.rows) n = std::max(n, row.size());
    return n;
}

}  // namespace

// A device counts as offline as soon as its node is, even while its own `born` is still set.
bool sender_online(const Sender& s) { return s.node.born && (!s.device || s.device->born); }

bool sender_stale(const Sender& s) { return !sender_online(s); }

std::span<const mqtt_engine::MetricState> sender_metrics(const Sender& s) { return s.device ? s.device->metrics : s.node.metrics; }

std::string type_name(std::optional<sp::DataType> code) {
    // The range check comes first, so a code past the last known one is never passed to
    // datatype_name.
    return code && *code <= sp::datatype::last_known ? sp::datatype_name(*code) : std::string("?");
}

std::optional<std::string> dead_notice(const Sender& s, std::int64_t now_ms) {
    // Looks at the device's own flag, not at sender_online: a device still marked born under a
    // dead node shows as dead in the State row but gets no notice.
    if (!s.device || s.device->born) return std::nullopt;
    const mqtt_engine::DeviceState& d = *s.device;
    // A device that is not born may have no recorded death; the current time stands in.
    const std::int64_t died = d.death ? std::int64_t(*d.death) : now_ms;
    // The age is counted from the last message, else from the birth, else from the death. With now
    // at 100000 and a last message at 40000 it is 60000 ms; with none of the three it is 0.
    const auto reference = d.last_message ? d.last_message : d.birth ? d.birth : d.death;
    const std::int64_t since = reference ? std::int64_t(*reference) : now_ms;
    return fmt::format(" at {}. The values below are what the edge node last published {} ago; a reader must treat them as stale, not as "
                       "the value now.",
                       views::format_time_ms(died), views::format_duration_ms(now_ms - since));
}

std::vector<FactRow> fact_rows(const Sender& s, const mqtt_engine::PacketRecord* birth_packet, const mqtt_engine::ConnState* session,
                               std::string_view data_topic) {
    const bool online = sender_online(s);
    std::vector<FactRow> out;
    out.push_back({"State", online ? "\u25CF Online" : "\u2620 Dead", {}, online});

    const auto birth = s.device ? s.device->birth : s.node.birth;
    // The time is the tracker's and the seq is the packet's, so once the birth packet cannot be
    // found in the log the row still shows the time, without a seq.
    FactRow born{"Birth", birth ? views::format_date_time_ms(std::int64_t(*birth)) : std::string(dash), {}, std::nullopt};
    if (birth_packet)
        if (const auto seq = packet_seq(*birth_packet)) born.tail = fmt::format(" \u00b7 seq {}", *seq);
    out.push_back(std::move(born));

    if (!s.device) {
        // bdSeq and seq are shown for nodes alone: a device has no counter of its own, as its
        // messages take numbers from the node's.
        out.push_back({"bdSeq", decimal_or_dash(s.node.bd_seq), " \u00b7 NBIRTH and the registered NDEATH will carry the same value", std::nullopt});
        const std::string last = s.node.last_seq ? std::to_string(*s.node.last_seq) : std::string(dash);
        const std::string next = s.node.next_seq ? std::to_string(*s.node.next_seq) : std::string("?");
        out.push_back({"seq", last, fmt::format(" \u00b7 next {} \u00b7 one counter for the node and its devices", next), std::nullopt});
    } else if (s.device->born) {
        // Reached for a device that is itself born; a dead one gets no Lag row, and neither does
        // one whose last DATA lacks the two stamps.
        if (const auto lag = data_lag(session, data_topic))
            out.push_back({"Lag", fmt::format("{} ms", *lag), " \u00b7 the source read \u2192 DDATA published", std::nullopt});
    }
    return out;
}

std::vector<MetricTableRow> metric_table_rows(std::span<const mqtt_engine::MetricState> metrics) {
    std::vector<MetricTableRow> out;
    out.reserve(metrics.size());
    for (const mqtt_engine::MetricState& m : metrics) {
        // A missing datatype is formatted as Unknown in both value columns, while the type column
        // shows "?" because type_name gets the optional itself.
        const sp::DataType type = m.datatype.value_or(sp::datatype::Unknown);
        out.push_back({m.name, decimal_or_dash(m.alias), type_name(m.datatype), topic_maps::typed_value_text(m.birth_sample.value, type),
                       topic_maps::typed_value_text(m.current.value, type)});
    }
    return out;
}

TemplateSection template_section(std::string title, const sp::Template& t) {
    TemplateSection out{std::move(title), t.kind_text(), t.version, t.template_ref, {}, {}};
    for (const sp::Parameter& p : t.parameters)
        out.parameters.push_back(
            {p.name.value_or("no name"), type_name(p.type), topic_maps::typed_value_text(p.value, p.type.value_or(sp::datatype::Unknown))});
    // Members are metrics in their own right, so a value is read with the type the member states;
    // no fallback type is passed.
    for (const sp::Metric& m : t.metrics)
        out.members.push_back({m.name.value_or("no name"), type_name(m.datatype),
                               topic_maps::typed_value_text(sp::metric_typed_value(m, std::nullopt), m.datatype.value_or(sp::datatype::Unknown))});
    return out;
}

DataSetSection dataset_section(std::string title, const sp::DataSet& d) {
    DataSetSection out{std::move(title), sp::dataset_summary(d), {}, {}, std::nullopt, std::nullopt};
    // The larger of the two counts wins, so a stated count smaller than the number of names hides
    // none of them.
    const std::uint64_t declared = std::max<std::uint64_t>(d.columns.size(), d.num_of_columns.value_or(0));
    // Bounds the work by what was received, not by what the peer claims. With 3 names, rows of 3
    // cells and a stated count of 100, declared is 100 and drawn is min(100, 3 + 8) = 11, which
    // leaves "89 more columns".
    const std::uint64_t drawn = std::min<std::uint64_t>(declared, filled_columns(d) + dataset_declared_columns_shown);
    const auto columns = static_cast<std::size_t>(drawn);
    for (std::size_t i = 0; i < columns; ++i) {
        // A column without a name is called by its index from 0, and its type is added when the
        // code is a known one.
        std::string header = i < d.columns.size() ? d.columns[i] : fmt::format("column {}", i);
        if (i < d.types.size() && d.types[i] <= sp::datatype::last_known) header = fmt::format("{} \u00b7 {}", header, sp::datatype_name(d.types[i]));
        out.headers.push_back(std::move(header));
    }
    // With no columns each row would be an empty list of cells, so none are made.
    if (columns > 0)
        for (std::size_t r = 0; r < std::min(d.rows.size(), dataset_rows_shown); ++r) {
            std::vector<views::ValueText> cells;
            for (std::size_t i = 0; i < columns; ++i) {
                const sp::DataType type = i < d.types.size() ? d.types[i] : sp::datatype::Unknown;
                // A row shorter than the header gets empty values for the rest, which keeps one
                // cell per header.
                cells.push_back(topic_maps::typed_value_text(i < d.rows[r].size() ? d.rows[r][i] : std::nullopt, type));
            }
            out.rows.push_back(std::move(cells));
        }
    // 1234 rows give 50 drawn and "1,184 more rows".
    if (d.rows.size() > dataset_rows_shown)
        out.more = fmt::format("{} more rows", hvx_core::thousands::grouped(d.rows.size() - dataset_rows_shown));
    if (declared > drawn) out.more_columns = fmt::format("{} more columns", hvx_core::thousands::grouped(declared - drawn));
    return out;
}

std::vector<ValueSection> value_sections(std::span<const mqtt_engine::MetricState> metrics) {
    std::vector<ValueSection> out;
    for (const mqtt_engine::MetricState& m : metrics) {
        // A metric with no latest value is passed over before the type tests dereference it.
        if (!m.current.value) continue;
        if (const auto* t = m.current.value->get_if<sp::Template>()) out.emplace_back(template_section(m.name, *t));
        else if (const auto* d = m.current.value->get_if<sp::DataSet>()) out.emplace_back(dataset_section(m.name, *d));
    }
    return out;
}

}  // namespace mqtt_ui::sparkplug
