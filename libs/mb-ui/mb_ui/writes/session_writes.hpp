// "Writes this session": the last writes to one register that the connection's write log holds,
// newest first, with the time, the words sent and what became of each.
#pragma once

#include <mb_engine/model.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::writes {

// The log's entries of this unit and address, newest first, at most four (the table of the write is
// not compared: a coil and a holding register of one address share the list).
std::vector<const mb_engine::model::WriteEntry*> register_writes(const std::deque<mb_engine::model::WriteEntry>& log,
                                                                 std::uint8_t unit, std::uint16_t address);

// The local time of day of an entry recorded at `time_us` on the engine's clock, "HH:MM:SS": its age
// (0 when it lies ahead of `now_us`) taken from `local_now_secs` (local seconds since the epoch).
std::string write_clock(std::uint64_t time_us, std::uint64_t now_us, std::int64_t local_now_secs);

// The local wall-clock time now, in seconds since the epoch shifted by the local time zone.
std::int64_t local_now_secs();

// The line of one entry after its time: the words sent, then the outcome.
struct SessionLine {
    enum class Tone : std::uint8_t { Muted, Secondary, Error };
    std::string words;                 // "0x" and four hexadecimal digits per word
    std::string outcome;               // " · pending", " · written", " · failed: …", " · read back 0x…"
    Tone tone = Tone::Muted;
    std::optional<bool> matches;       // read back: " matches" or " diverges" follows
};
SessionLine session_line(const mb_engine::model::WriteEntry& entry);

// Draws the section, or nothing when the register has no write in the log.
void session_writes(tessel_ui::Ui& ui, const std::deque<mb_engine::model::WriteEntry>& log, std::uint8_t unit,
                    std::uint16_t address, std::uint64_t now_us);

}  // namespace mb_ui::writes
