// The frame every dialog shares: a modal window centred over a dimmed backdrop, with a header (icon,
// title, close button), the caller's body and a footer of buttons laid out from the right edge (the
// first button drawn is the rightmost).
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace tessel_ui::chrome {

struct DialogFrame {
    std::string_view id;     // the modal's widget id ("hvx-site")
    std::string_view title;
    std::string_view icon;   // one glyph of the icon font
    float width = 448;       // requested; never wider than the window less 32 points
    std::optional<Colour> icon_colour{};  // none: the theme's link blue
};

// Draws one frame of the dialog; `body` and `footer` draw into the places the frame gives them.
// True when the user asked to close it (close button, a click on the backdrop, Escape while the
// dialog holds the keyboard and no popup is open): callers treat that as "Cancel".
bool show_dialog(Context& ctx, const DialogFrame& dialog, const std::function<void(Ui&)>& body,
                 const std::function<void(Ui&)>& footer);

// Forgets what the frame keeps between frames (its measured height, whether it took the keyboard),
// for a dialog that closed.
void forget_dialog(Context& ctx, std::string_view id);

}  // namespace tessel_ui::chrome
