// What the connection dialog's window draws inside its frame: the page of the chosen section and
// the button bar. `apply_checks` is what the test and save buttons run first.
#pragma once

#include <mb_ui/connection_dialog/dialog.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <utility>
#include <vector>

namespace mb_ui::connection_dialog {

// The page of `dialog.section`; may clear `keep_open`.
void section_page(tessel_ui::Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view, bool& keep_open);

// The pages of the sections, each drawn inside the page frame.
void general_page(tessel_ui::Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view);
void transport_section(tessel_ui::Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view);
void ssh_page(tessel_ui::Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view);
void safety_page(tessel_ui::Ui& ui, NewConnDialog& dialog);
void advanced_page(tessel_ui::Ui& ui, NewConnDialog& dialog);

// The Site field's list: the project's site names in their order, then the other site values of the
// saved and the loaded connections (neither empty nor a site id), sorted by bytes, each once.
// `values` are those site values as the connections hold them.
std::vector<std::string> site_choices(const std::vector<std::pair<std::string, std::string>>& sites, std::vector<std::string> values);

// Moves the form to another transport: the defaults that followed the old one follow the new one
// (timeout, a new connection's unit, the port), the test goes idle and every message goes.
void switch_transport(NewConnDialog& dialog, TransportKind kind);

// The button bar, drawn right to left; false when the dialog must close.
bool footer(tessel_ui::Ui& row, NewConnDialog& dialog, plugin::ViewCtx& view);

// Runs the checks, keeps their messages in place of the last ones and shows the section of the
// first; true when there is none.
bool apply_checks(NewConnDialog& dialog);

// The dialog's height on a screen: 32 less, at most 640.
float dialog_height(const tessel_ui::Rect& screen);

}  // namespace mb_ui::connection_dialog
