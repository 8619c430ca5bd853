// What the status bar shows in one frame: its segments, built from the active tab's connection, the
// saved connections, the problem count, the project and what the active protocol reports, each with
// the action a click on it stands for. Laid out and drawn by the widget library's status bar engine.
#pragma once

#include "model/status_info.hpp"
#include "model/tabs.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/chrome/statusbar.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halvex::frame {

// One segment of the bar, as the library's engine lays it out: identity kinds are its metric items
// (the chip is the swatch, the detail the caption, a detail that yields keeps the value), an
// indicator is its status item.
using Segment = tessel_ui::chrome::statusbar::StatusItem;

// What a click on a segment does.
namespace status_action {
struct None {
    bool operator==(const None&) const = default;
};
struct ConnectionMenu {  // toggles the active connection's menu
    bool operator==(const ConnectionMenu&) const = default;
};
struct SwitchMenu {  // toggles the switch-connection menu
    bool operator==(const SwitchMenu&) const = default;
};
struct ShowProblems {  // shows the side panel on its Problems section
    bool operator==(const ShowProblems&) const = default;
};
struct Notation {  // toggles the notation chooser
    bool operator==(const Notation&) const = default;
};
struct Command {  // runs a command of the plug-in
    std::string command;
    std::size_t plugin = 0;
    bool operator==(const Command&) const = default;
};
}  // namespace status_action
using StatusAction = std::variant<status_action::None, status_action::ConnectionMenu, status_action::SwitchMenu,
                                  status_action::ShowProblems, status_action::Notation, status_action::Command>;

// Everything the bar reads, for one frame.
struct StatusInputs {
    const ConnectionSummary* active = nullptr;      // the active tab's connection
    std::span<const ConnectionSummary> connections;  // the merged list
    std::size_t problems = 0;                        // problems of every plug-in (informational ones not counted)
    std::size_t plugins = 0;
    std::string_view project_file_name;
    std::optional<std::size_t> plugin;     // the active tab's plug-in
    model::StatusInfo info;                // what that plug-in reports for the active connection
    const NotationChoice* notation = nullptr;  // that plug-in's notation options
    bool dark = true;
};

struct StatusBarModel {
    std::vector<Segment> segments;
    std::vector<StatusAction> actions;  // one per segment
    std::size_t notation_current = 0;   // the chooser's current option
    // Copies the bar's popups need.
    std::optional<ConnectionSummary> active;
    std::optional<NotationChoice> notation;
    std::optional<std::size_t> plugin;
};

// "{} of {} connected": connections that are up, and all of them.
std::string connected_text(std::span<const ConnectionSummary> connections);
// "{} problem{}".
std::string problems_text(std::size_t problems);
// "{} connection{} · {} site{} · {} protocol{}"; an empty site id counts as one site.
std::string summary_text(std::span<const ConnectionSummary> connections, std::size_t plugins);
// The label of the option in force (else the first option's, else empty) and its index (0 when none
// matched).
std::pair<std::string, std::size_t> notation_label(const NotationChoice& notation);

// The segments in bar order: identity, connection count, the protocol's left items, problems, the
// read-only or live-plant badge, the spacer, the summary or the protocol's right items, the notation.
StatusBarModel status_segments(const StatusInputs& in);

// The bar of the registry's state: the active tab's connection and plug-in (through the connection
// id, else the first plug-in of the key's protocol byte), that plug-in's report for the connection
// and its notation options, the problem count.
StatusBarModel status_bar_model(const Registry& registry, const model::TabStrip& tabs,
                                std::string_view project_file_name, bool dark);

// A protocol's item as a segment: tone 4 or 5 a lit indicator; with a command a button with the id
// "protocol"; else a text. Tone 0 mutes the text, 1 and 2 colour the icon green and amber, 3 both red.
Segment to_segment(const StatusSegment& item, bool dark);

}  // namespace halvex::frame
