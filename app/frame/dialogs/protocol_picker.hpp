// The new-connection chooser: while it is open, a dialog lists the plug-ins' protocols (with how
// many connections of each are saved) and offers the plug-ins' discovery actions; choosing a
// protocol starts that plug-in's new-connection dialog, Cancel, Escape or the backdrop close it.
#pragma once

#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/context.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

// Whether the picker is open, and the site its choice goes into when it was opened for one ("New
// connection here…"). The site is kept until the chosen plug-in has been handed it, so a choice
// leaves the picker open until its action is applied.
class ProtocolPickerState {
public:
    bool is_open() const { return open_; }
    void open() {
        open_ = true;
        site_.reset();
    }
    void open(std::string site) {
        open_ = true;
        site_ = std::move(site);
    }
    // Closes it; gives the site the choice goes into, if any.
    std::optional<std::string> close() {
        open_ = false;
        return std::exchange(site_, std::nullopt);
    }

private:
    bool open_ = false;
    std::optional<std::string> site_;
};

// One row of the chooser: a plug-in in registry order.
struct ProtocolChoice {
    std::string count;  // "2 saved": the merged list's connections of this plug-in's protocol
    Glyph icon;
    std::string_view name;  // "Modbus", "OPC UA", "MQTT"
    std::string blurb;
    std::size_t index = 0;  // the plug-in's place in the registry
};

std::vector<ProtocolChoice> protocol_choices(const Registry& registry);

// The chooser's turn in the dialog layer: it closes `picker` when the user cancels or picks a
// discovery action, and queues the choice on `out`.
void show_protocol_picker(ProtocolPickerState& picker, const Registry& registry, std::vector<AppAction>& out,
                          tessel_ui::Context& ctx);

}  // namespace halvex::frame
