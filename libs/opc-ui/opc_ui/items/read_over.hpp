// The values of a "read now" laid over the published ones for a short while: the user sees what the
// read gave at once, and the page falls back to the published values by itself once a newer value
// is published or the read grows old.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>

#include <opc_engine/ids.hpp>

#include <optional>
#include <unordered_map>

namespace opc_ui::items::read_over {

using Entries = std::unordered_map<opc_engine::ItemHandle, ReadOverEntry>;

// A read value stays on screen this long after its answer arrived (seconds), unless a published
// value replaces it sooner.
inline constexpr double keep_seconds = 4.0;
// While read values remain, the page is drawn again this soon (seconds), so one vanishes on time
// even when nothing else changes.
inline constexpr double recheck_seconds = 0.25;

struct Merged {
    std::optional<SubscriptionRow> row;  // none: draw the subscription as the snapshot has it
    bool recheck = false;                      // entries remain: draw again after `recheck_seconds`
};

// Marks each entry seen on its first frame, drops the entries whose row has been published since
// or that are older than `keep_seconds` at `now` (the UI's clock, seconds), and lays the others
// over a copy of the subscription's rows. Entries of items no longer in the subscription stay.
Merged merge(Entries& entries, const SubscriptionRow& sub, double now);

}  // namespace opc_ui::items::read_over
