/*
 * Reads the recordings folder on a worker thread and formats what it finds as rows of text. A scan
 * gets its own copies of what it needs and answers through a channel, so the worker never touches
 * the Recordings state. The owner polls that channel, swaps in the finished list and has the rows
 * built from it in a separate step that needs only the list and a clock value.
 */
#include <opc_ui/recordings/listing.hpp>

#include <opc_engine/recording/manifest.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <hvx_core/duration_size_text.hpp>
#include <hvx_core/job_reply.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/recording_dirs.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace opc_ui::recordings {
namespace {

constexpr std::string_view log_target = "opc_ui::recordings";

}  // namespace

void scan_thread(ScanJob job) {
    (void)job.reply.send(opc_engine::recording::library::sorted_recordings(job.folder));
    // Asked for after the send, so the frame it brings finds the list already in the channel.
    job.repaint.request();
}

Recordings make_recordings(const hvx_core::Result<std::filesystem::path>& folder, hvx_core::RepaintHandle repaint) {
    Recordings state;
    state.repaint = std::move(repaint);
    // An empty folder is what later turns start_scan into a no-op; the rest of the state stays
    // usable with an empty list.
    if (folder) state.folder = *folder;
    else HVX_WARN(log_target, "the recordings folder is refused; recordings are off in this run", {"error", folder.error()});
    return state;
}

void start_scan(Recordings& state, const hvx_core::DetachedSpawn& spawn) {
    if (!state.folder) return;
    auto [tx, rx] = hvx_core::channel<RecordingList>();
    ScanJob job{std::move(tx), *state.folder, state.repaint};
    // The lambda is mutable because it moves the job out of its own capture, so it can do its work
    // only once.
    auto started = spawn(std::string(scan_thread_name), [job = std::move(job)]() mutable { scan_thread(std::move(job)); });
    if (!started) {
        HVX_WARN(log_target, "the recordings could not be listed", {"error", started.error()});
        return;
    }
    state.scan = std::move(rx);
}

bool take_scan(Recordings& state) {
    // No list also covers a scan that is still running, so false does not mean that the scan
    // failed.
    std::optional<RecordingList> list = hvx_core::take_reply(state.scan);
    if (!list) return false;
    state.list = std::move(*list);
    return true;
}

namespace {

namespace dt = opc_core::codec::text;

constexpr std::int64_t ms_per_day = 86'400'000;

// Days since 1970, rounded towards minus infinity.
std::int64_t day_of(std::int64_t ms) { return ms / ms_per_day - (ms % ms_per_day < 0 ? 1 : 0); }

// The name on disk comes before the manifest's, so a renamed folder is listed under its new name.
// The manifest's name is used when the folder's is not one valid UTF-8 name.
std::string title_of(const opc_engine::recording::library::RecordingSummary& r) {
    const std::string folder = r.folder.filename().string();
    if (hvx_core::is_single_folder_name(folder) && hvx_core::utf8::valid(folder)) return folder;
    return r.manifest.name;
}

live::RecordingRow row_of(const opc_engine::recording::library::RecordingSummary& r, std::int64_t now_ms) {
    const auto& m = r.manifest;
    live::RecordingRow row;
    row.title = title_of(r);
    row.server = m.server;
    row.server_name = m.server_name;
    row.when = start_text(m.started_ms, now_ms);
    const auto length = opc_engine::recording::run_length_ms(m);
    row.duration = length ? hvx_core::format_duration(*length) : std::string("not saved");
    row.size = hvx_core::format_bytes(r.bytes);
    // Made printable for display: for a folder name that is not UTF-8 this text differs from the
    // real path.
    row.path = hvx_core::utf8::lossy(r.folder.string());
    row.values = m.values;
    row.messages = m.messages;
    // Values and chunks are different units, so the sum tells that something was lost, not how
    // many values.
    row.lost = m.dropped_values + m.dropped_chunks;
    row.incomplete = m.state != opc_engine::RecordingState::Complete;
    return row;
}

}  // namespace

std::string start_text(std::int64_t started_ms, std::int64_t now_ms) {
    const auto f = dt::unix_ms_fields(started_ms);
    if (!f) return {};
    const std::string time = fmt::format("{:02}:{:02}", f->hour, f->minute);
    // Rounding down matters before 1970: -1 ms is day -1, where plain division would give day 0.
    const std::int64_t day = day_of(started_ms);
    const std::int64_t today = now_ms < 0 ? 0 : now_ms / ms_per_day;
    if (day == today) return fmt::format("Today, {}", time);
    // A start later than today gives a negative difference and falls through to the full date.
    if (today - day >= 1 && today - day <= 6) {
        static constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // Day 0 was a Thursday, index 4 when Sunday is 0. The second "+ 7" keeps days before 1970
        // in range: day -5 gives -1, then 6, "Sat".
        return fmt::format("{}, {}", weekdays[static_cast<std::size_t>(((day + 4) % 7 + 7) % 7)], time);
    }
    return fmt::format("{:04}-{:02}-{:02} {}", f->year, f->month, f->day, time);
}

// One `now_ms` serves the whole list, so its rows agree on which day is today.
std::vector<live::RecordingRow> recording_rows(const RecordingList& list, std::int64_t now_ms) {
    std::vector<live::RecordingRow> rows;
    rows.reserve(list.size());
    for (const auto& r : list) rows.push_back(row_of(r, now_ms));
    return rows;
}
}  // namespace opc_ui::recordings
