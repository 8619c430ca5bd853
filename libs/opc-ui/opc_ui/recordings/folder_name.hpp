// The names of recording folders. A new recording's folder is named after the recorded connection
// and the start time to the minute; the engine's recorder adds "-2", "-3" when that folder exists,
// so two recordings of one connection in one minute never share a folder. A name that comes back from a tab key
// must be one plain folder name before it is joined to the recordings folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::recordings {

// Long enough for any name this plug-in makes, short enough for every file system's name limit.
inline constexpr std::size_t max_recording_name_bytes = 200;

// ASCII letters lower-cased and digits kept, every other character of the id one "-", leading and
// trailing "-" removed (inner runs stay); "server" when nothing is left.
std::string recording_slug(std::string_view connection_id);

// "{slug}-{YYMMDDhhmm}" in UTC from the wall clock in Unix milliseconds; a clock before 1970
// counts as 1970-01-01 00:00.
std::string recording_folder_name(std::string_view connection_id, std::int64_t wall_ms);

// One folder name and nothing else: not empty, not "." or "..", no "/", no control character, at
// most `max_recording_name_bytes` bytes.
bool is_plain_recording_name(std::string_view name);

}  // namespace opc_ui::recordings
