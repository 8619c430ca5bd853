// recording.json: what a recording folder holds and how the recording ended. Written with two-space
// indentation in a fixed key order and without a final line feed; read leniently (keys in any order,
// unknown keys skipped, missing keys at their defaults) but strictly about repeats and types.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_engine {

enum class ManifestState : std::uint8_t { Recording, Complete, Failed };

struct Manifest {
    std::uint32_t version = 0;
    std::string name;
    std::string conn;
    std::string conn_name;
    std::string url;
    std::string mqtt_version;
    bool tls = false;
    std::uint16_t keep_alive_s = 0;
    std::int64_t started_ms = 0;
    std::optional<std::int64_t> ended_ms;
    ManifestState state = ManifestState::Recording;
    std::optional<std::string> error;
    bool limit_reached = false;
    std::uint64_t max_bytes = 0;
    std::uint64_t packets = 0;
    std::uint64_t values = 0;
    std::uint64_t events = 0;
    std::uint64_t bytes = 0;
    std::uint64_t dropped_packets = 0;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// "recording", "complete", "failed".
std::string_view manifest_state_text(ManifestState state);

// The JSON text as the folder holds it.
std::string manifest_json(const Manifest& manifest);

// The manifest or a sentence ending " at line {} column {}".
hvx_core::Result<Manifest> read_manifest(std::string_view text);

}  // namespace mqtt_engine

namespace mqtt_engine::recording {

inline constexpr std::string_view manifest_file = "recording.json";

// Replaces the folder's recording.json in one step (temporary file, sync, rename): a crash leaves the
// previous manifest whole. The file is owner-only. The error is the operating system's text.
hvx_core::Status write_manifest(const std::filesystem::path& folder, const Manifest& manifest);

}  // namespace mqtt_engine::recording
