// The connection dialog's frame: everything of its modal window that is not a section's content.
// The title row, the navigation column over the five sections (each with its subtitle and a dot
// where a problem stands), the scrolled content area that hosts the open section, and the footer
// with "Test connection", the status line and "Save and connect", "Save", "Cancel". The frame
// writes only `section`, `action` and the close request; the dialog carries the action out.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::connection_dialog {

inline constexpr std::string_view dialog_window_id = "opc-new-conn";

// "New connection", or "Edit " and the edited profile's saved name.
std::string frame_title(const NewConn& dialog);

// One row of the navigation.
struct NavEntry {
    Section section = Section::General;
    std::string_view title;
    std::string_view glyph;
    std::string_view subtitle;  // empty: none
    bool marked = false;        // a problem of the form belongs to the section
    friend bool operator==(const NavEntry&, const NavEntry&) = default;
};
std::array<NavEntry, 5> nav_entries(const NewConn& dialog);

// Where a navigation key moves from `from`: ArrowDown and ArrowUp wrap around, Home and End go to
// the ends; none for any other key.
std::optional<Section> nav_key_target(Section from, tessel_ui::Key key);

// "Test connection" while nothing it would collide with is pending; the save buttons and Cancel
// while no save waits for its secret job.
bool test_enabled(const NewConn& dialog);
bool save_enabled(const NewConn& dialog);

// The status line's texts as the footer shows them and as its tooltip gives them in full.
std::string status_tooltip(const StatusLine& status);

// What the frame draws from and writes to.
struct FrameContext {
    NewConn& dialog;
    bool& close;  // the close button (a Cancel for the dialog); the sections may set it as well
    const sections::SectionInputs& inputs;
};

// The modal and the frame in it, one frame; true when the window asked to close (the close
// button, Escape while it is the topmost modal, a click on the backdrop).
bool frame(tessel_ui::Context& ctx, const FrameContext& frame_ctx);

// The navigation column in `area` (widget ids "nc-nav0" to "nc-nav4").
void navigation(tessel_ui::Ui& ui, NewConn& dialog, const tessel_ui::Rect& area);
// The status line in `width` from the row's cursor; Busy turns its glyph a quarter turn every
// quarter second of the toolkit's clock.
void status_line(tessel_ui::Ui& row, const StatusLine& status, float width);

}  // namespace opc_ui::connection_dialog
