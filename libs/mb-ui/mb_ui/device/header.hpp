// The top of the register table: the header (kind strip, unit and range chips, the poll-interval
// select, the polling and read buttons) and the status line (row count, read plan, reply time, time
// of the newest reading, notation chip, "Export CSV"). Both give way on a narrow page by the width
// rules below, which are plain arithmetic so that tests can walk them.
#pragma once

#include <mb_ui/device/context.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/device/rows.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::device {

// 0 middle labels, reserve and labelled buttons; 1 the same with icon-only buttons; 2 short labels,
// the smaller reserve; 3 short labels without reserve; 4 only the non-empty kinds; 5 two rows.
using HeaderMode = std::uint8_t;

struct KindTab {
    mb_core::RegisterKind kind;
    std::optional<std::string> short_label;  // "HR"; coils have none
    std::string middle_label;                // "Holding"
    std::string full_label;                  // "Holding registers · FC03"
    std::string count;                       // registers of the kind in the map
    bool non_empty() const { return count != "0"; }
};
// The four kinds in the order holding, input, coils, discrete, counted over the whole map.
std::array<KindTab, 4> kind_tabs(const MapFacts& facts);

// The measured widths the header's mode depends on.
struct HeaderWidths {
    float middle = 0;   // M: the four items with middle labels, gaps and ends
    float compact = 0;  // S: the four compact items
    float non_empty = 0;  // N: the compact non-empty items
    float poll_labelled = 0, read_labelled = 0, poll_icon = 0, read_icon = 0;
};
HeaderMode header_mode(float page_width, const HeaderWidths& w, bool simulator);

// Which pieces of the status line fit: 0 everything, labelled export; 1 everything, export glyph only;
// 2 no time; 3 count and plan; 4 count with the chip; 5 count only.
struct StatusWidths {
    float count = 0, plan = 0, reply = 0, time = 0, chip = 0, export_labelled = 0;
};
std::uint8_t status_level(float row_width, const StatusWidths& w);

// "no reply" for a unit that does not answer, else the last reply time in whole ms, rounded up.
std::string reply_text(const mb_engine::model::UnitModel& unit);
// The local wall-clock time of a reading taken at `reading_us` on the engine's clock: "23:59:55".
std::string reading_clock(std::int64_t local_now_secs, std::uint64_t engine_now_us, std::uint64_t reading_us);
// "Protocol (0-based)", "1-based", "4xxxx".
std::string_view notation_name(mb_core::Notation notation);

// The poll-interval choices and the one shown for `interval_ms`. An interval the four choices do not
// hold is added as a fifth, so the select never shows a value the unit does not poll at.
struct IntervalChoices {
    std::vector<std::string> texts;
    std::vector<std::uint32_t> ms;
    std::size_t selected = 1;
};
IntervalChoices interval_choices(std::uint32_t interval_ms);
// The interval the unit is polled at as saved: the device's own, else the connection's; the engine's
// figure when the store holds neither the connection nor the unit.
std::uint32_t saved_interval(const plugin::ViewCtx& host, std::string_view connection, std::uint8_t unit,
                             std::uint32_t engine_interval_ms);
// Saves `ms` as the unit's own interval and applies it to the running connection; "Interval not
// saved" when the store could not write. A unit the saved connection does not list is left alone.
void pick_interval(plugin::ViewCtx& host, const mb_engine::ConnectionProfile& running, std::uint8_t unit, std::uint32_t ms);

struct HeaderClicks {
    bool poll = false;
    bool read = false;
};
// Draws the header in its one or two rows.
HeaderClicks draw_header(tessel_ui::Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab,
                         mb_core::RegisterKind& table);
// Draws the status line; true when "Export CSV" was clicked.
bool draw_status_line(tessel_ui::Ui& ui, const PageCtx& ctx, const DeviceRef& dev, const RegisterRows& rows,
                      mb_core::RegisterKind table);

}  // namespace mb_ui::device
