// What a view shows while the snapshot lacks what it needs (the connection, the subscription, the
// session, the alarm state, the bench, the loaded watch list): its title, an icon of its kind and a
// sentence on what would bring it up. The view comes up by itself on the frame the snapshot has it.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/view_key.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::plugin {

struct Unavailable {
    std::string_view icon;
    std::string title;        // "{view} · {connection}" when the key's connection is listed
    std::string_view detail;  // what the view waits for
};

Unavailable unavailable_text(const ViewKey& key, const live::Snapshot& snapshot);

// Draws `unavailable_text` as the empty state of the ui's whole area.
void unavailable(tessel_ui::Ui& ui, const ViewKey& key, const live::Snapshot& snapshot);

}  // namespace opc_ui::plugin
