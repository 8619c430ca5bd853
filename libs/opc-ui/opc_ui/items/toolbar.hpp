// The Items tab's toolbar: the publishing-interval picker, the filter field, Pause/Resume and
// "Read now" (also Enter while no widget holds the keyboard).
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::items {

// The picker's options for a subscription: 100 ms, 250 ms, 500 ms, 1 s and 5 s, and, when its
// interval is none of them, that interval as an entry of its own in its place by size, so that
// every standard option stays a change the user can pick.
struct IntervalChoices {
    std::vector<std::string> texts;
    std::vector<std::uint32_t> ms;
    std::size_t shown = 0;  // the subscription's interval
};
IntervalChoices interval_choices(std::uint32_t requested_ms);

// min(212, max(96, W - 138 - B - 24)) for a row W wide whose two buttons take B.
float filter_width(float row_width, float buttons_width);

struct ToolbarInput {
    std::uint32_t requested_ms = 0;
    bool publishing = true;
};

struct ToolbarChoice {
    std::optional<std::uint32_t> interval_ms;  // another interval picked
    bool toggle_publishing = false;
    bool read_now = false;
};

// 46 px high with a line under it; edits `filter` in place. The field is recorded under its
// placeholder "Display name, NodeId, status", the picker under "select" in the id scope "publish".
ToolbarChoice items_toolbar(tessel_ui::Ui& ui, const ToolbarInput& in, std::string& filter);

}  // namespace opc_ui::items
