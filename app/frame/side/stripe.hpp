// The stripe: the narrow bar at the window's left edge whose buttons choose the side panel's section
// (a second click on the shown section hides the panel) and, at the bottom, open the import and
// export of saved connections.
#pragma once

#include "frame/intent.hpp"

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace halvex::frame {

struct StripeEntry {
    std::optional<std::string> shortcut;  // shown in the tooltip
    Glyph icon;
    std::string label;  // the tooltip
    bool selected = false;
    bool badge = false;  // a dot on the button
};

inline constexpr std::size_t stripe_sections = 6;

// The six section buttons (explorer, browse, project, certificates, recordings, problems) and, last,
// the transfer button. `problems` is the count of problems that are not informational.
std::array<StripeEntry, stripe_sections + 1> stripe_entries(bool side_visible, SideSection side_section,
                                                            std::size_t problems);

// The rectangle of section button `index` (0-5) in the stripe's area, and of the transfer button.
tessel_ui::Rect stripe_button_rect(const tessel_ui::Rect& area, std::size_t index);
tessel_ui::Rect stripe_transfer_rect(const tessel_ui::Rect& area);

// Paints the stripe into `area` and appends at most one ShowSide (toggle set) and one
// TransferConnections (1 import, 2 export, from the button's menu) per frame.
void stripe(tessel_ui::Ui& ui, const tessel_ui::Rect& area, bool side_visible, SideSection side_section,
            std::size_t problems, Intents& out);

}  // namespace halvex::frame
