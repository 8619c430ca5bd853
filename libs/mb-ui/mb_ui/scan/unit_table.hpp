// The table of a unit scan's rows: unit, reply, latency, holding register 0, the guessed map, and
// "Open" for a configured unit or "Add as device" for a new one.
#pragma once

#include <mb_ui/scan/rows.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace mb_ui::scan {

struct TableInput {
    std::span<const UnitRow> rows;
    bool exception_counts = false;  // the flag the shown scan was started with
    std::uint32_t timeout_ms = 0;   // shown as the latency of a unit without an answer
};
// What a click in the table asked for.
struct TableClicks {
    std::optional<std::uint8_t> open;
    std::optional<std::pair<std::uint8_t, std::string>> add;  // (unit, guessed map file or "")
};

// The reply column's text: "ok", "exception 02 → present" or "exception 02 · not counted" as the
// shown scan counts exceptions, or "timeout" for a unit that did not answer.
std::string reply_text(const UnitRow& row, bool exception_counts);
// An unconfigured unit can be added when it answered normally, or with an exception that counts.
bool offers_add(const UnitRow& row, bool exception_counts);

// Fills the available area; only the rows in view are drawn.
TableClicks unit_table(tessel_ui::Ui& ui, std::string_view connection, const TableInput& input);

}  // namespace mb_ui::scan
