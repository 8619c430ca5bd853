// What the explorer shows under one OPC UA connection, as data: the bench panel, the address
// space, the server page, the trace, alarms and events, history, the shortcuts to start work and
// one row per subscription. The plug-in draws them with the toolkit's tree (plugin/explorer_rows).
// Here too are the look-ups the dispatcher makes around the explorer: a site's explorer key and the
// connected servers the go-to dialog offers.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/colour.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::address_space {

// One item at a row's right end: muted text, muted monospace, an alert text or a glyph in `colour`.
struct Badge {
    tessel_ui::chrome::tree::PartKind kind = tessel_ui::chrome::tree::PartKind::Muted;
    std::string text;
    tessel_ui::Colour colour{};
    friend bool operator==(const Badge&, const Badge&) = default;
};

struct Row {
    Row(std::string_view icon_, std::string label_, action::UiAction action_)
        : icon(icon_), label(std::move(label_)), action(std::move(action_)) {}

    std::string_view icon;
    std::string label;
    std::vector<Badge> badges;
    std::optional<std::string> tag;  // a short text after the label
    std::optional<state::ViewKey> view;     // the row is selected while this view's tab is the current one
    action::UiAction action;                 // what a click does
    bool address_space = false;      // selected instead while the browse panel shows the connection
    std::optional<std::size_t> subscription;  // the index of its subscription: the row has a menu
};

// The rows of `conn` for the explorer's search text (case-folded; empty shows every row). A text
// that is not in the connection's name, case-folded, leaves only the subscriptions whose name has it.
std::vector<Row> rows(const live::ConnSnapshot& conn, std::string_view query, tessel_ui::Colour warn);

// The explorer's key of a site ("s:" and this): the slug of its name, "site" when that is empty.
std::string site_key(std::string_view site_name);

// A connected server the go-to dialog offers.
struct ConnectedChoice {
    std::string id;
    std::string name;
    live::SharedNamespaces namespaces;
};

// The connected rows, in row order.
std::vector<ConnectedChoice> connected_choices(std::span<const live::ConnSnapshot> rows);

}  // namespace opc_ui::address_space
