// The Items tab's status line: how many items are shown, the subscription's figures, and at the
// right "Export CSV" and the NodeId notation picker.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::items {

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
