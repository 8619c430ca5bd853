/*
 * Reads a recording folder and reshapes it into a complete view before anything is sent, so the
 * window receives either a finished view or an error text. Traffic chunks go into the trace store,
 * and each series becomes a row plus a chart item made from that row. The time grid and the name
 * counts are worked out over all series first, because the row loop moves each series' points away
 * as it goes.
 */
#include <opc_ui/recordings/recording_view.hpp>

#include <opc_ui/nodes/node_id_reader.hpp>

#include <opc_core/value.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace opc_ui::recordings {
namespace {

// The whole text must be a number: "12.5" gives 12.5, while "12 V" and an empty text give nothing.
// "nan" and "inf" do parse, so callers have to check for finite values themselves.
std::optional<double> number_of(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

opc_core::Value row_value(const library::RecordedSeries& s) {
    using opc_core::Variant;
    if (s.numeric) {
        const std::optional<double> last = number_of(s.last_text);
        // A last value that is not finite makes no chart point: it is newer than the last point.
        const bool last_not_charted = last && !std::isfinite(*last) && !opc_core::is_bad(s.last_status);
        // With points ending at 4.5, a last text of "nan" gives NaN when its status is not bad,
        // and 4.5 when it is.
        if (!s.points.empty() && !last_not_charted) return Variant{s.points.back().value};
        // A text that does not parse counts as 0 here.
        return Variant{last.value_or(0.0)};
    }
    if (s.data_type == "Boolean") return Variant{s.last_text == "true"};
    return Variant{opc_core::NullableString{s.last_text}};
}

// A series without points counts as whole and gets 0 decimals; a single 2.5 among whole values
// gives 2.
std::uint8_t decimals_of(const std::vector<library::ChartPoint>& points) {
    const bool whole = std::all_of(points.begin(), points.end(), [](const auto& p) { return std::trunc(p.value) == p.value; });
    return whole ? 0 : 2;
}

}  // namespace

TimeGrid time_grid(const std::vector<library::RecordedSeries>& series) {
    std::optional<std::int64_t> lo, hi;
    for (const auto& s : series)
        for (const auto& p : s.points) {
            // The first point seeds both ends, and every point is compared, so neither the series
            // nor their points need to be in time order.
            lo = std::min(lo.value_or(p.time_ms), p.time_ms);
            hi = std::max(hi.value_or(p.time_ms), p.time_ms);
        }
    std::int64_t seconds = 0;
    if (lo) {
        const std::int64_t span = std::max<std::int64_t>(*hi - *lo, 0);
        // Rounded up, so a span of 1500 ms counts as 2 seconds.
        seconds = (span + 999) / 1000;
    }
    // Rounding up the division by 599 keeps the count at 600 or less: 599 seconds give 1-second
    // buckets and 600 of them, 600 seconds give 2-second buckets and 301. No points, or a single
    // one, still give two buckets.
    const std::int64_t bucket_seconds = std::max<std::int64_t>(1, (seconds + 598) / 599);
    return {bucket_seconds * 1000, std::uint32_t(std::max<std::int64_t>(2, seconds / bucket_seconds + 1))};
}

std::optional<std::string> name_hint(std::string_view node) {
    if (const auto at = node.rfind(";s="); at != std::string_view::npos)
        node.remove_prefix(at + 3);
    else if (node.starts_with("s="))
        node.remove_prefix(2);
    const auto last = node.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    // For "Intake.P101.Speed" the dots are at 11 and 6, so the part starts at 7 and is 4 long.
    // When the only dot is at 0, `last - 1` would wrap and search the whole text; the search then
    // finds that same dot, which `before >= last` rejects, and the hint is empty.
    const auto before = node.rfind('.', last == 0 ? 0 : last - 1);
    const std::size_t from = before == std::string_view::npos || before >= last ? 0 : before + 1;
    return std::string(node.substr(from, last - from));
}

opc_core::NodeId row_node_id(std::string_view node, const std::vector<std::string>& namespaces) {
    auto read = nodes::read_node_id(namespaces, node);
    return read ? std::move(*read) : opc_core::NodeId{0, std::string(node)};
}

// The row must be filled in first, its history above all, since the pointer is followed without a
// check.
items::SnapshotItem chart_item(const RecordingRow& row) {
    auto item = std::make_shared<items::ItemRow>();
    item->name = row.name;
    item->owner = row.hint;
    item->units = row.unit;
    item->value = row.value;
    item->value_text = row.display.text;
    item->node = row.node_id;
    item->handle = opc_engine::ItemHandle{row.handle};
    item->status = row.status;
    item->decimals = row.decimals;
    item->history = items::History().advanced(0, *row.history);
    if (!item->history.empty()) item->time_ms = item->server_time_ms = item->history.back().time_ms;
    return {std::move(item)};
}

RecordingView build_view(library::LoadedRecording loaded) {
    RecordingView view;
    const auto& manifest = loaded.summary.manifest;
    view.trace->messages.set_security(library::policy_number(manifest.policy), library::mode_number(manifest.mode));
    for (const auto& chunk : loaded.chunks) trace::add_chunk(*view.trace, chunk);
    view.grid = time_grid(loaded.series);
    std::unordered_map<std::string, std::size_t> names;
    // Every series of a shared name gets a hint, the first one included, so the counts must be
    // complete before the loop.
    for (const auto& s : loaded.series) ++names[s.name];
    constexpr std::size_t max_handle = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = 0; i < loaded.series.size(); ++i) {
        auto& s = loaded.series[i];
        RecordingRow row;
        row.handle = std::uint32_t(std::min(i + 1, max_handle));
        row.node_id = row_node_id(s.node, manifest.namespaces);
        if (names[s.name] > 1) row.hint = name_hint(s.node);
        row.name = s.name;
        row.unit = s.unit;
        row.value = row_value(s);
        row.status = s.last_status;
        row.decimals = decimals_of(s.points);
        // This empties `s.points`, so the value and the decimals above have to be taken before it.
        row.history = std::make_shared<const std::vector<library::ChartPoint>>(std::move(s.points));
        row.display = views::value_text(row.value, std::nullopt, row.decimals);
        view.chart_items.push_back(chart_item(row));
        view.rows.push_back(std::move(row));
    }
    // `manifest` refers into this summary and the loop reads its namespaces, so the summary is
    // moved only now.
    view.summary = std::move(loaded.summary);
    view.warnings = std::move(loaded.warnings);
    view.warning_count = loaded.warning_count;
    view.value_rows = loaded.value_rows;
    return view;
}

// If loading or building throws, nothing is sent from here and the exception reaches the caller.
void load_thread(const std::filesystem::path& folder, hvx_core::Sender<LoadResult> results,
                 const hvx_core::RepaintHandle& repaint) {
    auto loaded = library::load_recording(folder);
    if (loaded)
        (void)results.send(std::make_shared<const RecordingView>(build_view(std::move(*loaded))));
    else
        (void)results.send(loaded.error().text());
    // Asked for after the send, so that the frame it wakes can find the result waiting.
    repaint.request();
}

}  // namespace opc_ui::recordings
