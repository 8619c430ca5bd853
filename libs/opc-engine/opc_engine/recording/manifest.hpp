// recording.json of an OPC UA recording: what was recorded (connection, endpoint, security, the
// namespace table, the items with their first values), when, in which state, and how much was
// captured or lost. Written pretty-printed with two spaces in a fixed key order and no final line
// feed, through a crash-safe save; read with every key optional (missing keys take their
// defaults), unknown keys skipped, a repeated key refused, and only version 1 accepted.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_engine {

enum class RecordingState : std::uint8_t { Recording, Complete, Failed };

// A recorded item's value when it was added to the recording, in the texts of values.csv.
struct Initial {
    std::string value;
    std::string status;
    friend bool operator==(const Initial&, const Initial&) = default;
};

struct ManifestItem {
    std::string node;  // the NodeId text values.csv uses
    std::string name;
    std::optional<std::string> data_type;  // "Double"; none until the recorder knew it
    std::optional<Initial> initial;
    std::string unit;
    friend bool operator==(const ManifestItem&, const ManifestItem&) = default;
};

struct Manifest {
    std::uint32_t version = 0;
    std::string name;
    std::string server;       // the recorded connection's id
    std::string server_name;  // and its display name
    std::string endpoint_url;
    std::string policy;  // "Basic256Sha256"
    std::string mode;
    std::int64_t started_ms = 0;  // since 1970-01-01 UTC
    std::optional<std::int64_t> ended_ms;  // none while recording
    RecordingState state = RecordingState::Recording;
    std::optional<std::string> error;  // only when failed
    std::vector<std::string> namespaces;
    std::vector<ManifestItem> items;
    std::uint64_t values = 0;
    std::uint64_t chunks = 0;
    std::uint64_t messages = 0;  // chunks that end a message
    std::uint64_t dropped_values = 0;
    std::uint64_t dropped_chunks = 0;
    // Why a recording that ended well stopped on its own (its size limit); the key is written
    // only then, so other manifests keep the plain layout.
    std::optional<std::string> stop_reason;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

}  // namespace opc_engine

namespace opc_engine::recording {

inline constexpr std::uint32_t manifest_version = 1;
inline constexpr std::string_view manifest_file = "recording.json";

// "recording", "complete", "failed".
std::string_view recording_state_text(RecordingState state);

// How long the run lasted, once it was closed: none while it records. A clock that went back
// counts as no time, and the times of a file from elsewhere that lie further apart than a number
// holds give the largest length.
std::optional<std::int64_t> run_length_ms(const Manifest& manifest);

// The text the folder holds.
std::string manifest_json(const Manifest& manifest);

// The manifest, or the first refusal: a JSON or shape error ending " at line {} column {}", or the
// version error.
hvx_core::Result<Manifest> parse_manifest(std::string_view text);

// Replaces the folder's recording.json in one step: a fresh temporary file beside it, flushed to
// disk, renamed over it, the folder flushed. A reader sees the previous manifest or the new one;
// a kill midway leaves the previous one whole. The file is owner-only (0600), as the data files
// are. The error is the operating system's text.
hvx_core::Status write_manifest(const std::filesystem::path& folder, const Manifest& manifest);

}  // namespace opc_engine::recording
