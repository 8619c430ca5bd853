// The recordings page's list, built off the window's thread: a short "opc-recordings-scan" worker
// reads the manifest of every sub-folder of the recordings folder and sends the whole sorted list
// once. The plug-in keeps the receiver of the newest scan only; an older scan still running then
// sends into a closed channel and its list is dropped. The list's rows are built once per listing
// the scan sends (never per frame), so a row's day text stays as built until the next scan.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <opc_engine/recording/library.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/thread.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::recordings {

inline constexpr std::string_view scan_thread_name = "opc-recordings-scan";

using RecordingList = std::vector<opc_engine::recording::library::RecordingSummary>;

struct ScanJob {
    hvx_core::Sender<RecordingList> reply;
    std::filesystem::path folder;
    hvx_core::RepaintHandle repaint;  // empty: no repaint is asked for
};

// The worker's body: newest first, recordings of the same millisecond by folder path; a folder
// that cannot be listed gives an empty list. Sends once, then asks for a frame.
void scan_thread(ScanJob job);

struct Recordings {
    // None when the recordings folder was refused: nothing is listed (or recorded) in this run.
    std::optional<std::filesystem::path> folder;
    std::optional<hvx_core::Receiver<RecordingList>> scan;  // the newest scan's
    RecordingList list;
    hvx_core::RepaintHandle repaint;
};

// The state the plug-in starts with; a refused folder is logged once here.
Recordings make_recordings(const hvx_core::Result<std::filesystem::path>& folder, hvx_core::RepaintHandle repaint);

// Starts a scan of the folder and keeps its receiver in place of the previous one. A worker that
// cannot start is logged and leaves the previous receiver as it was.
void start_scan(Recordings& state, const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

// Once per frame: the scan's list replaces the whole list (true) and the receiver goes; a scan that
// ended without a list leaves the list as it was.
bool take_scan(Recordings& state);

// The rows of the list.

// The start in UTC: "Today, 14:02", "Fri, 14:02" for the six days before, else
// "2025-12-19 14:02"; empty when the time cannot be shown. `now_ms` is the wall clock.
std::string start_text(std::int64_t started_ms, std::int64_t now_ms);

// One row per recording, in the listing's order.
std::vector<live::RecordingRow> recording_rows(const RecordingList& list, std::int64_t now_ms);

}  // namespace opc_ui::recordings
