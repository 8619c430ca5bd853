// The recordings library as the MQTT plug-in keeps it: the list of recording folders that the
// "mqtt-rec-scan" worker finds, the rows the side panel shows for them, and the recordings opened
// in a view, each read whole on its own "mqtt-rec-load" thread.
//
// For the recording view: `LoadedRecording` below is what a finished load holds. The view asks the
// plug-in's recordings flow to open a folder (`Flow::open`), then finds the load under the folder's
// text in `RecordingsShelf::loads`; once it is `RecordingLoad::Loaded` it draws from the engine's
// reading of the folder (packets, value series, events, warnings) and shows the recording as the
// read-only connection `profile`.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/recording/library.hpp>
#include <mqtt_engine/recording/manifest.hpp>
#include <mqtt_engine/recording_status.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <halvex/tab_key.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::recordings {

inline constexpr std::string_view scan_thread = "mqtt-rec-scan";
inline constexpr std::string_view load_thread = "mqtt-rec-load";

// One recording folder with a usable manifest.
struct RecordingEntry {
    mqtt_engine::Manifest manifest;
    std::filesystem::path folder;
    std::uint64_t size = 0;  // bytes of its data files
    friend bool operator==(const RecordingEntry&, const RecordingEntry&) = default;
};

// The recordings of `dir`, newest first; a folder that cannot be listed gives none.
std::vector<RecordingEntry> scan(const std::filesystem::path& dir);

// A recording opened whole, shown as a connection of its own.
struct LoadedRecording {
    std::string name;  // the folder's name, else the manifest's
    store::Profile profile;   // the read-only pseudo-connection "rec:{name}"
    mqtt_engine::recording::LoadedRecording data;
};

// The folder's last component when it is valid UTF-8 text, else `reported`.
std::string recording_name(const std::filesystem::path& folder, std::string_view reported);
// The pseudo-connection of a recording: id "rec:{name}", its name, grey, no site, a URL that goes
// nowhere; everything else at the profile reader's defaults.
store::Profile recording_profile(std::string_view name);

// What a loader thread sends: the recording as the library read it, or why it could not.
using LoadAnswer = hvx_core::Result<mqtt_engine::recording::LoadedRecording>;

// One recording opened in a view. It goes from loading to loaded or failed and stays there.
struct RecordingLoad {
    struct Loading {
        hvx_core::Receiver<LoadAnswer> answer;
        std::filesystem::path folder;
    };
    struct Loaded {
        LoadedRecording recording;
    };
    struct Failed {
        std::string error;
    };
    std::variant<Loading, Loaded, Failed> state;
};

// Looks at a loading entry's answer without waiting; true when the entry's state changed.
bool poll_load(RecordingLoad& load);

// The text form of a recording folder in tab keys and in `RecordingsShelf::loads`.
std::string folder_key(const std::filesystem::path& folder);
// The key of a recording's tab: kind "recording", the folder as the item, protocol 2.
halvex::TabKey recording_tab_key(const std::filesystem::path& folder);

// One row of the recordings list.
struct ListRow {
    std::string title;     // the folder's name
    std::string name;      // the manifest's name
    std::string folder;    // the folder as text
    std::string started;   // local "%Y-%m-%d %H:%M"
    std::string duration;  // "12 s", "3 min", "1 h 05 min", or "not saved" without an end
    std::string counts;    // "1,200 packets · 40 values", then " · 3 lost" when packets were lost
    halvex::TabKey open;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

std::string duration_text(std::int64_t started_ms, std::optional<std::int64_t> ended_ms);
std::string counts_text(const mqtt_engine::Manifest& manifest);
// The rows in list order. While `in_progress` is still being written, its own folder (whose manifest
// still says "recording") is left out; finished recordings are always listed.
std::vector<ListRow> list_rows(const std::vector<RecordingEntry>& entries,
                               const std::optional<mqtt_engine::RecordingSnapshot>& in_progress);

}  // namespace mqtt_ui::recordings
