// The text forms of a recording: file names, UTC stamps, CSV fields and frame-log lines. Each
// appends to a caller's buffer, so that one reused buffer serves every line of a recording.
#pragma once

#include <mb_engine/frame_record.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_engine::recorder {

using WallTime = std::chrono::system_clock::time_point;

// The connection id as it may stand in a file name: letters, digits and "_" stay, every other
// character becomes "-", hyphens at both ends go; "connection" when nothing is left.
std::string file_slug(std::string_view id);

// The file stem "{slug}-{%Y%m%d-%H%M%S}" of a start at `local` (the local calendar time).
std::string file_stem(std::string_view id, const std::tm& local);

// "2026-01-31T23:59:59.123Z"; a time before 1970 is written as 1970-01-01T00:00:00.000Z.
void push_utc_time(std::string& out, WallTime time);

// The wall-clock time of engine time `time_us` in a recording started at `start_wall` and engine
// time `start_us`; an engine time before the start counts as the start.
WallTime wall_time(WallTime start_wall, std::uint64_t start_us, std::uint64_t time_us);


// "0102 ABCD": four upper-case hex digits per word, one blank between words.
void push_raw_words(std::string& out, std::span<const std::uint16_t> words);

// One frame-log line: "{time} {TX|RX} unit={u} fc={fc:02} {hex bytes or -}[ {note}]\n".
void push_frame_line(std::string& out, WallTime time, std::string_view direction, std::uint8_t unit, std::uint8_t fc,
                     std::span<const std::uint8_t> bytes, std::optional<std::string_view> note);

// The note of a reply line: "ok", "exception 02 (Illegal data address)", "timeout",
// "crc computed 1234 received ABCD" or "malformed: {text}".
std::string outcome_note(const FrameOutcome& outcome);

// Both lines of a record: the request, then the reply with its outcome. A request the bench
// simulator served reads from the serving side: the request is RX and the reply TX.
void push_frame_record(std::string& out, const FrameRecord& record, WallTime start_wall, std::uint64_t start_us);

}  // namespace mb_engine::recorder
