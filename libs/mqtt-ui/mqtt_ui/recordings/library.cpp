/*
 * Turns recording folders into what the UI shows: entries from a scan, list rows with their texts
 * and tab keys, and a loader thread's answer into an opened recording. A load starts as Loading
 * and poll_load moves it once to Loaded or Failed, building the name and pseudo-connection on the
 * way. Rows, opened recordings and the match against the recording in progress take their name
 * from recording_name, so they agree.
 */
#include <mqtt_ui/recordings/library.hpp>

#include <mqtt_ui/views/utilities.hpp>

#include <hvx_core/json_quote.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/thousands.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::recordings {
namespace fs = std::filesystem;
namespace {

using mqtt_engine::ManifestState;

// The name the folder goes by: its last component when that is a plain name in valid UTF-8.
std::optional<std::string> plain_folder_name(const fs::path& folder) {
    const std::string name = folder.filename().string();
    // A path that ends in a separator has an empty last component, so "rec/a/" yields nothing here
    // and the caller's reported name is used.
    if (name.empty() || name == "." || name == ".." || !hvx_core::utf8::valid(name)) return std::nullopt;
    return name;
}

}  // namespace

std::vector<RecordingEntry> scan(const fs::path& dir) {
    std::vector<RecordingEntry> out;
    for (auto& summary : mqtt_engine::recording::list_recordings(dir))
        out.push_back({std::move(summary.manifest), std::move(summary.folder), summary.size});
    return out;
}

std::string recording_name(const fs::path& folder, std::string_view reported) {
    return plain_folder_name(folder).value_or(std::string(reported));
}

// Made through the profile reader, so that every setting not named here takes the same default a
// saved connection without it would.
store::Profile recording_profile(std::string_view name) {
    // Both values go through the JSON quoter because a folder name may hold quotes or backslashes,
    // which would otherwise break the text.
    const std::string text = fmt::format(R"({{"id": {}, "name": {}, "color": "#6E7380", "site": "", "url": "mqtt://recording:1883"}})",
                                         hvx_core::json::quoted(fmt::format("rec:{}", name)), hvx_core::json::quoted(name));
    if (auto tree = hvx_core::json::parse_tree(text))
        if (auto profile = store::read_profile(*tree)) return std::move(*profile);
    // Unreachable with the keys above; a recording still opens as a bare connection.
    store::Profile bare;
    bare.id = fmt::format("rec:{}", name);
    bare.name = std::string(name);
    return bare;
}

bool poll_load(RecordingLoad& load) {
    auto* loading = std::get_if<RecordingLoad::Loading>(&load.state);
    if (!loading) return false;
    auto got = loading->answer.try_recv();
    if (got.status == hvx_core::RecvStatus::Empty) return false;
    if (got.status == hvx_core::RecvStatus::Disconnected) {
        load.state = RecordingLoad::Failed{"the reader stopped"};
        return true;
    }
    // The answer lives in the local `got`, not in the load, so it outlives the assignments to
    // `load.state` that destroy the Loading value.
    LoadAnswer& answer = *got.value;
    if (!answer) {
        load.state = RecordingLoad::Failed{std::move(answer.error())};
        return true;
    }
    LoadedRecording recording;
    // The name is read from the manifest and from `loading->folder` before the data is moved out
    // and before the state is replaced; after either step its source is gone.
    recording.name = recording_name(loading->folder, answer->summary.manifest.name);
    recording.profile = recording_profile(recording.name);
    recording.data = std::move(*answer);
    load.state = RecordingLoad::Loaded{std::move(recording)};
    return true;
}

std::string folder_key(const fs::path& folder) { return folder.string(); }

halvex::TabKey recording_tab_key(const fs::path& folder) {
    halvex::TabKey key = halvex::TabKey::make("recording");
    key.item = folder_key(folder);
    key.protocol = halvex::ProtocolKind::Mqtt;
    return key;
}

std::string duration_text(std::int64_t started_ms, std::optional<std::int64_t> ended_ms) {
    if (!ended_ms) return "not saved";
    // An end at or before the start, as after a clock change, counts as zero and shows "0 s".
    const std::int64_t d = *ended_ms > started_ms ? *ended_ms - started_ms : 0;
    const std::int64_t s = (d + 500) / 1000;
    // The limits are set where rounding would reach the next unit: 59,499 ms is "59 s", while
    // 59,500 ms rounds to 60 s and shows "1 min". Minutes round to the nearest, so 90 s is "2
    // min".
    if (d < 59'500) return fmt::format("{} s", s);
    if (d <= 3'599'499) return fmt::format("{} min", (s + 30) / 60);
    // Past the hour the minutes are cut, not rounded: 3,930,000 ms is 3930 s, which leaves 330 s
    // and gives "1 h 05 min".
    return fmt::format("{} h {:02} min", (d + 500) / 3'600'000, (s % 3600) / 60);
}

std::string counts_text(const mqtt_engine::Manifest& m) {
    std::string out = fmt::format("{} packets · {} values", hvx_core::thousands::grouped(m.packets),
                                  hvx_core::thousands::grouped(m.values));
    if (m.dropped_packets != 0) out += fmt::format(" · {} lost", hvx_core::thousands::grouped(m.dropped_packets));
    return out;
}

std::vector<ListRow> list_rows(const std::vector<RecordingEntry>& entries,
                               const std::optional<mqtt_engine::RecordingSnapshot>& in_progress) {
    const bool writing = in_progress && mqtt_engine::running(in_progress->state);
    std::vector<ListRow> rows;
    for (const RecordingEntry& e : entries) {
        const std::string folder_name = recording_name(e.folder, e.manifest.name);
        // All three conditions are needed: a folder left in the recording state by an earlier run
        // has another name and stays listed.
        if (writing && e.manifest.state == ManifestState::Recording && folder_name == in_progress->folder_name) continue;
        ListRow row;
        row.title = folder_name;  // never bytes that are not text
        row.name = e.manifest.name;
        row.folder = e.folder.string();
        row.started = views::format_local_ms(e.manifest.started_ms, "%Y-%m-%d %H:%M");
        row.duration = duration_text(e.manifest.started_ms, e.manifest.ended_ms);
        row.counts = counts_text(e.manifest);
        row.open = recording_tab_key(e.folder);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace mqtt_ui::recordings
