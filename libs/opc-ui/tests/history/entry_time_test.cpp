// The UTC times of the history range, at the edges of each field: which texts are a time, and the
// Unix milliseconds they stand for.
#include <opc_ui/history/view.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using opc_ui::history::parse_utc;

constexpr std::int64_t entry_day_ms = 86'400'000;
// 2026-10-13 00:00:00 UTC.
constexpr std::int64_t entry_oct13 = 20'739 * entry_day_ms;

struct EntryTimeCase {
    const char* typed;
    std::optional<std::int64_t> ms;
};

TEST(HistoryEntryTime, ValidTextsAndTheirInstant) {
    const std::int64_t half_past_two = entry_oct13 + (14 * 3600 + 30 * 60) * 1000;
    const std::vector<EntryTimeCase> cases{
        {"1970-01-01", 0},
        {"2026-10-13", entry_oct13},
        {"  2026-10-13  ", entry_oct13},
        {"2026-10-13 14:30", half_past_two},
        {"2026-10-13T14:30:00Z", half_past_two},
        {"2026-10-13T14:30:00zZ ", half_past_two},
        {"2026-10-13T14:30:00.", half_past_two},
        {"2026-10-13 14:30:00.5", half_past_two + 500},
        {"2026-10-13 14:30:00.05", half_past_two + 50},
        {"2026-10-13 23:59:59.999", entry_oct13 + entry_day_ms - 1},
        {"2026-10-13 00:00", entry_oct13},
        {"2026-10-13T", entry_oct13},  // an empty time of day is none
        {"+2026-+10-13", entry_oct13},
        {"2024-02-29", 19'782 * entry_day_ms},
        {"1601-01-01", -134'774 * entry_day_ms},
        {"9999-12-31 23:59:59", 2'932'896 * entry_day_ms + entry_day_ms - 1000},
    };
    for (const EntryTimeCase& c : cases) EXPECT_EQ(parse_utc(c.typed), c.ms) << c.typed;
}

TEST(HistoryEntryTime, TextsThatAreNoTime) {
    const std::vector<const char*> refused{
        "",
        "2026-10-13t14:30",  // lower-case t is no separator
        "2026-02-29",        // no leap year
        "2026-04-31",
        "2026-13-01",
        "2026-00-10",
        "2026-10-00",
        "1600-12-31",
        "10000-01-01",
        "2026-10",
        "2026-10-13-1",
        "2026--13",
        "2026-+-13",
        "2026-10-13 24:00",
        "2026-10-13 23:60",
        "2026-10-13 23:59:60",
        "2026-10-13 -1:00",
        "2026-10-13 14",  // minutes are required
        "2026-10-13 14:30:00:00",
        "2026-10-13 14:30:00.1234",
        "2026-10-13 14:30:00.5x",
        "2026-10-13 14:30:00.-5",
        "13.10.2026",
        "now",
    };
    for (const char* typed : refused) EXPECT_EQ(parse_utc(typed), std::nullopt) << typed;
}

}  // namespace
