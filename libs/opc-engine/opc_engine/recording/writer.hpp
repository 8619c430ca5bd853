// The recorder: one thread "opc-recorder" per running recording that makes the recording's
// folder, writes values.csv, trace.pcapng and recording.json, and ends the recording as saved or
// failed. The engine feeds it through its queue and stops it by closing the queue; its progress
// is only in the shared status and in the folder.
//
// The folder is new for every recording ("-2", "-3" ... when a name is taken) and owner-only, and
// its data files are created new and owner-only without following links: a capture holds what a
// server said and other users of the computer must not read it. A recording whose folder was made
// but whose files could not be is removed again, or, when even that fails, left with a manifest
// that says it failed, so that no folder stays behind that the recordings list cannot show.
#pragma once

#include <opc_engine/recording/limits.hpp>
#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/recorder_feed.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_engine::recording {

inline constexpr std::string_view trace_file = "trace.pcapng";
inline constexpr std::string_view application_text = "Halvex 0.2.0";

struct RecorderTiming {
    std::chrono::milliseconds wait{500};      // for the next message
    std::chrono::milliseconds flush{1'000};   // the buffers are written out at least this often
    std::chrono::milliseconds manifest{5'000};  // the manifest is refreshed at least this often
};

struct ItemFacts {
    std::string name;
    std::string unit;
};

struct RecorderJob {
    std::shared_ptr<RecorderQueue> queue;
    std::filesystem::path root;  // the recordings folder
    std::string name;            // the recording's folder name, as asked for
    Manifest manifest;           // version, name, connection facts, start time; no items
    std::vector<std::string> namespaces;
    std::map<opc_core::NodeId, ItemFacts> items;  // display names and units known at the start
    std::shared_ptr<RecordingStatus> status;
    std::uint64_t max_bytes = default_max_recording_bytes;  // 0: no limit
    RecorderTiming timing;
    // Opens a data file as a new file; tests hand in files that fail or block.
    std::function<hvx_core::Result<int>(const std::filesystem::path&)> create_file;
};

// Runs on the recorder's thread until the queue is closed and everything is saved, or a write
// fails, or the size limit is reached. Sets `status->finished` as its last act.
void run_recorder(RecorderJob job);

// "Double" for a scalar, "Double[]" for an array; none for an absent or null value or a structure.
std::optional<std::string> value_type_name(const opc_core::DataValue& value);

// The node's text with the namespace given by URI where the table knows it ("nsu=urn:x;s=a"),
// by index where it does not ("ns=7;i=1"); namespace 0 as the identifier alone.
std::string node_text(const opc_core::NodeId& node, std::span<const std::string> namespaces);

// The packet of one chunk as trace.pcapng stores it.
std::vector<std::uint8_t> chunk_packet(const ChunkRecord& record);

}  // namespace opc_engine::recording
