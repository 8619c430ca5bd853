// The Items tab's two bars: the toolbar above the grid (the publishing-interval picker, the filter
// field, Pause/Resume and "Read now", also Enter while no widget holds the keyboard) and the status
// line under it (how many items are shown, the subscription's figures, and at the right "Export
// CSV" and the NodeId notation picker).
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// "Namespace index", "Namespace URI", "Browse path".
std::string_view notation_name(proto::Notation notation);

// "subscription {id} · {interval} · seq {seq}", then " · {n} republished" when n is not 0.
std::string subscription_figures(const SubscriptionRow& sub);
// "{v} values/s", one decimal.
std::string values_rate(const SubscriptionRow& sub);

// "{N}" strong, then "items" secondary, at 12 px.
void item_count_label(tessel_ui::Ui& row, std::size_t shown);

// The three rows of the notation popup, the current one marked; a choice sets `notation`.
void notation_choices(tessel_ui::Ui& menu, proto::Notation& notation);

struct StatusTools {
    bool export_csv = false;
    proto::Notation notation = proto::Notation::Index;  // the picker's value after this frame
};

// From the right edge leftwards: "Export CSV" (disabled while no row is shown, since the export of
// no handles is the export of every item), the notation picker (recorded as "notation-picker"),
// the hash glyph.
StatusTools status_tools(tessel_ui::Ui& end, proto::Notation notation, bool rows_shown);

// 32 px high with a line under it.
StatusTools status_line(tessel_ui::Ui& ui, const SubscriptionRow& sub, std::size_t shown, proto::Notation notation);

}  // namespace opc_ui::items
