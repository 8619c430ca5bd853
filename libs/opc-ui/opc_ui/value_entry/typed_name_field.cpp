/*
 * Draws the live plant's name field for one frame and turns its focus and the frame's key presses
 * into an answer, with two caller-owned flags carrying the focus from one frame to the next.
 */
#include <opc_ui/value_entry/typed_name_field.hpp>

#include <tessel_ui/key_press.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>

namespace opc_ui::value_entry {

TypedNameAnswer typed_name_field(tessel_ui::Ui& ui, const dialogs::ConnectionBadge& badge, std::string_view expected,
                                 std::string& typed, bool& take_focus, bool& was_focused) {
    const auto [matches, field] = tessel_ui::widgets::confirm_field(ui, dialogs::connection_colour(badge.color), badge.initials,
                                                                    badge.name, "is a live plant", expected, typed,
                                                                    take_focus);
    // The request stays set until the field reports focus, so a frame that fails to get it asks
    // again.
    if (field.has_focus) take_focus = false;
    const tessel_ui::KeyEvents& keys = ui.ctx().keys();
    const bool enter = tessel_ui::went_down(keys, tessel_ui::Key::Enter) || tessel_ui::went_down(keys, tessel_ui::Key::KeypadEnter);
    const bool entered = matches && enter && (field.has_focus || was_focused);
    // Stored after `entered` is worked out, which still needs last frame's value.
    was_focused = field.has_focus;
    return {matches, entered};
}

}  // namespace opc_ui::value_entry
