// The broker discovery dialog as drawn: the search's status, one card per listed broker with the
// action that fits it ("Open" a saved connection that points at it, or "New connection…"), and the
// "Search again" button once the search has ended.
#pragma once

#include <mqtt_ui/discovery/search.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_ui::discovery {

struct NewFromBroker {
    ListedBroker broker;
};
struct OpenSaved {
    std::string id;
};
using DiscoveryChoice = std::variant<std::monostate, NewFromBroker, OpenSaved>;

// One broker's card; a click records the user's choice in `choice`.
void broker_card(tessel_ui::Ui& ui, const ListedBroker& broker, const std::vector<store::Profile>& profiles, std::size_t salt,
                 DiscoveryChoice& choice);

// The status line's texts (tested without drawing).
std::string found_summary(const Discovery& search);

struct DiscoverFrame {
    bool close = false;
    bool search_again = false;
    DiscoveryChoice choice;
};
DiscoverFrame show_discover(tessel_ui::Context& ctx, const DiscoverDialog& dialog, const std::vector<store::Profile>& profiles);

}  // namespace mqtt_ui::discovery
