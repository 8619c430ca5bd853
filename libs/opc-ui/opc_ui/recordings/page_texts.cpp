/*
 * Formats a recording's manifest and the counts gathered in its view into finished strings,
 * keeping nothing between calls. The run length taken from the manifest feeds both the header
 * summary and the chart caption, but a missing length reads "not saved" in the first and counts as
 * zero in the second.
 */
#include <opc_ui/recordings/page.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_engine/recording/manifest.hpp>

#include <hvx_core/duration_size_text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::recordings {
namespace {

// The count passes through a double, which holds whole numbers exactly up to 2^53.
std::string grouped(std::uint64_t count) { return views::format_grouped(static_cast<double>(count), 0); }

std::optional<PageNotice> state_notice(const opc_engine::Manifest& m) {
    using opc_engine::RecordingState;
    if (m.state == RecordingState::Recording)
        return PageNotice{views::CalloutKind::Warning, "This recording was not saved.",
                          "The app ended while it was recording. It opens with what reached the disk."};
    if (m.state == RecordingState::Failed)
        return PageNotice{views::CalloutKind::Error, "The disk refused a write.",
                          fmt::format("{} The recording ends where it failed.", m.error.value_or(""))};
    return std::nullopt;
}

}  // namespace

std::string run_time_text(const opc_engine::Manifest& manifest) {
    const auto ms = opc_engine::recording::run_length_ms(manifest);
    return ms ? hvx_core::format_duration(*ms) : std::string("not saved");
}

std::string summary_text(const RecordingView& view) {
    const auto& summary = view.summary;
    return fmt::format("{} \u00b7 {} \u00b7 {} values \u00b7 {} messages \u00b7 {} \u00b7 read-only",
                       summary.manifest.server_name, run_time_text(summary.manifest), grouped(view.value_rows),
                       grouped(view.trace->messages.total()), hvx_core::format_bytes(summary.bytes));
}

std::vector<PageNotice> page_notices(const RecordingView& view) {
    const auto& m = view.summary.manifest;
    std::vector<PageNotice> out;
    // One notice covers both counts, so one of them may read 0, as in "5 values and 0 chunks are
    // missing."
    if (m.dropped_values != 0 || m.dropped_chunks != 0)
        out.push_back({views::CalloutKind::Warning,
                       fmt::format("{} values and {} chunks are missing.", grouped(m.dropped_values), grouped(m.dropped_chunks)),
                       "The writer could not keep up and its queue was full, so the engine dropped what did not fit."});
    if (auto notice = state_notice(m)) out.push_back(std::move(*notice));
    if (view.warning_count != 0)
        out.push_back({views::CalloutKind::Warning,
                       fmt::format("{} problem{} reading the files.", view.warning_count, view.warning_count == 1 ? "" : "s"),
                       fmt::format("{}", fmt::join(view.warnings, " \u00b7 "))});
    return out;
}

ChartTexts chart_texts(const opc_engine::Manifest& manifest, const TimeGrid& grid) {
    // N buckets lie N - 1 steps apart: 600 buckets of 2000 ms give 599 * 2000 = 1,198,000 ms. The
    // cast comes before the subtraction so that a count of 0 cannot wrap around as unsigned. With
    // the smallest grid, 2 buckets of 1000 ms, a recording without a run length still shows one
    // second.
    const std::int64_t buckets_ms = (static_cast<std::int64_t>(grid.bucket_count) - 1) * grid.bucket_ms;
    const std::int64_t shown_ms = std::max(opc_engine::recording::run_length_ms(manifest).value_or(0), buckets_ms);
    ChartTexts out;
    out.caption = fmt::format("the whole recording \u00b7 {} \u00b7 by ServerTimestamp", hvx_core::format_duration(shown_ms));
    // Bucket widths are whole seconds, so the division loses nothing: 3000 ms reads "3 s".
    const std::string step = grid.bucket_ms == 1000 ? std::string("second") : fmt::format("{} s", grid.bucket_ms / 1000);
    out.note = fmt::format("Up to four series, each one value per {}", step);
    return out;
}

}  // namespace opc_ui::recordings
