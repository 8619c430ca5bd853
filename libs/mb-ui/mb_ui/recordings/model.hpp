// What the recordings page shows of each recording and does with it, apart from drawing: the table's
// cell texts, the counts and the size text, the connection's display name, the first hex frame of a
// frame log for the decoder, the removal of a recording's files and the desktop opener for its folder.
#pragma once

#include <mb_ui/recordings/folder.hpp>

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>

#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>
#include <vector>

namespace mb_ui::recordings {

// Readings rows (the CSV's lines less its header), frame log lines, and the bytes of the files present.
std::uint64_t readings_count(const RecordingEntry& entry);
std::uint64_t frames_count(const RecordingEntry& entry);
std::uint64_t total_size(const RecordingEntry& entry);
std::uint32_t file_count(const RecordingEntry& entry);
// "999 B", "2 KB", "2.5 MB" (decimal units).
std::string size_text(std::uint64_t bytes);

// (id, name) of the live connections in their order, then of the saved ones: the first match names
// a connection, and the ids in this order are the ones a stem is attributed to.
using Names = std::vector<std::pair<std::string, std::string>>;
Names connection_names(std::span<const mb_engine::model::ConnectionModel> live,
                       std::span<const mb_engine::ConnectionProfile> saved);
// The name of the connection of that id, else the id; "—" without an id.
std::string display_name(const std::optional<std::string>& id, const Names& names);

struct Cell {
    std::string text;
    std::optional<tessel_ui::Colour> colour;  // none: the grid's strong text
};
// One cell of the table: "#", name, connection, started, reads, frames, size. Empty past the list or
// past the last column.
Cell table_cell(std::span<const RecordingEntry> entries, std::size_t row, std::size_t column, const Names& names,
                const tessel_ui::theme::Colours& colours);

// The frame the decoder is handed from a frame log's text: the longest run of two-digit hex tokens
// of a line (at least four), from the first line that marks a reply with "<", else from the first
// line that has one; none when no line has.
std::optional<std::string> frame_hex(std::string_view text);

// Removes the readings file and then the frame log (both are tried); the first error's text.
std::optional<std::string> remove_files(const RecordingEntry& entry);

// The folder that holds the recording's files (the readings file's first), else `recordings_dir`.
std::filesystem::path folder_of(const RecordingEntry& entry, const std::filesystem::path& recordings_dir);

// Starts `program` with `argument` as its one argument, straight through the executable search
// path and never through a shell, so no character of the argument is interpreted. Returns the child.
std::expected<pid_t, std::string> spawn_program(const char* program, const std::string& argument);
// The same, not waiting: a background thread collects the child when it ends.
std::optional<std::string> launch_detached(const char* program, const std::string& argument);

}  // namespace mb_ui::recordings
