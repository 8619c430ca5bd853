// The recordings folder as the recordings page lists it: every direct sub-folder with a readable
// manifest is one recording. Listing only reads; it never writes, renames or removes anything.
#pragma once

#include <opc_engine/recording/manifest.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace opc_engine::recording::library {

struct RecordingSummary {
    Manifest manifest;
    std::filesystem::path folder;
    std::uint64_t bytes = 0;  // values.csv and trace.pcapng; a file that is not there counts 0
};

// A file of a recording that cannot be used, shown as "{path}: {reason}".
struct RecordingError {
    std::filesystem::path path;
    std::string reason;
    std::string text() const;
};

template <typename T>
using RecordingResult = std::expected<T, RecordingError>;

RecordingResult<RecordingSummary> read_summary(const std::filesystem::path& folder);

// The recordings of `root` in the order the directory lists them. Plain files, symbolic links
// (even to folders) and folders without a usable manifest are left out, the last with a debug
// event; a root that cannot be read lists nothing.
std::vector<RecordingSummary> list_recordings(const std::filesystem::path& root);

// Newest first; recordings started in the same millisecond by folder path.
bool recording_order(const RecordingSummary& a, const RecordingSummary& b);

// `list_recordings` sorted by `recording_order`, as the recordings page shows them.
std::vector<RecordingSummary> sorted_recordings(const std::filesystem::path& root);

}  // namespace opc_engine::recording::library
