/*
 * Draws four switches that edit the profile's safety settings in place, then settles the conflict
 * between the first two.
 */
#include <opc_ui/dialogs/new_conn/sections/safety.hpp>

#include <opc_ui/dialogs/form_ui.hpp>

#include <tessel_ui/widgets/switch.hpp>

namespace opc_ui::dialogs::new_conn::sections {

void safety_section(tessel_ui::Ui& ui, Safety& safety) {
    namespace switch_ = tessel_ui::widgets::switch_;
    ui::subheading(ui, "Guards for this connection");
    // The click is only remembered here; the exclusion runs once both switches are drawn, so the
    // other switch shows its new state in the next frame.
    const bool live_clicked = switch_::show(ui, safety.live_plant, "Live plant",
                                            "Writes and method calls ask for the node's name; the connection colour "
                                            "tints the toolbar and status bar")
                                  .changed;
    const bool read_only_clicked =
        switch_::show(ui, safety.read_only, "Read-only", "Hide every write, method call and acknowledge for this connection")
            .changed;
    // Read-only hides the very writes that Live plant guards: the one switched on last holds.
    if (read_only_clicked && safety.read_only) safety.live_plant = false;
    // Only switching on clears the other guard: with read-only on, a click that turns live plant
    // on sets read-only to false, while turning live plant off changes nothing else.
    if (live_clicked && safety.live_plant) safety.read_only = false;
    (void)switch_::show(ui, safety.read_back, "Read back after write", "Read Value with MaxAge 0 after each write and compare");
    (void)switch_::show(ui, safety.confirm_writes, "Confirm every write",
                        "Show the Variant and the node before sending, even on the bench");
}

}  // namespace opc_ui::dialogs::new_conn::sections
