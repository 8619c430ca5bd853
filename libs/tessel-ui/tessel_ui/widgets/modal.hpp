// The modal dialog frame: a dimmed backdrop over the window, a centred panel with a 48-point title
// bar that ends in the close button, the dialog's body inside its own margins (its height measured
// for the next frame) and a 56-point button row laid out from the right.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <string>

namespace tessel_ui::widgets {

struct ModalSpec {
    std::string id;          // the panel's window id; dialogs of different content use different ids
    float max_width = 448;   // the panel is the window's width less 32 points, at most this
    float title_inset = 18;  // from the panel's left edge to the title row
    float close_inset = 10;  // from the panel's right edge to the close button
    float body_inset_x = 22;
    float body_inset_y = 18;
    bool popup_fill = false;  // the popup colour instead of the panel colour
};

struct ModalParts {
    std::function<void(tessel_ui::Ui&)> title;   // a left-to-right row after an 18-point inset
    std::function<void(tessel_ui::Ui&)> body;    // top-down, inside the body margins
    std::function<void(tessel_ui::Ui&)> footer;  // right to left from a 14-point inset: the first drawn is rightmost
};

// Draws one frame; true when the user asked to close it (close button, Escape, a click on the
// backdrop). Key presses the dialog itself reads (Enter) are left to the caller. Popups opened from
// the title, body or footer (drop-down lists, menus) are kept over the panel. The context learns that a
// modal is up (Context::modal_up).
bool show_modal(tessel_ui::Context& ctx, const ModalSpec& spec, const ModalParts& parts);

// Forgets the measured height and focus of a dialog that closed.
void forget_modal(tessel_ui::Context& ctx, const std::string& id);

}  // namespace tessel_ui::widgets
