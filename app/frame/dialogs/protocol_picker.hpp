// The new-connection protocol picker: while it is open, a popup in the middle of the window lists
// the plug-ins' protocols; choosing one starts that plug-in's new-connection dialog, Escape or a
// click outside closes the picker.
#pragma once

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <utility>

namespace halvex::frame {

class App;

// Whether the picker is open, and the site its choice goes into when it was opened for one ("New
// connection here…").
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

void protocol_picker(App& app, tessel_ui::Ui& ui);

}  // namespace halvex::frame
