#include "frame/shortcuts.hpp"

#include "frame/app.hpp"

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/focus.hpp>
#include <tessel_ui/pointer.hpp>

namespace halvex::frame {

using tessel_ui::Key;
namespace mods = tessel_ui::mods;

void update_focus_visible(tessel_ui::Context& ctx) {
    bool navigation = false;
    for (const tessel_ui::KeyEvent& e : ctx.keys().events()) {
        if (!e.pressed) continue;
        if (e.key == Key::Down || e.key == Key::Left || e.key == Key::Right || e.key == Key::Up || e.key == Key::Tab)
            navigation = true;
    }
    const bool pointer = tessel_ui::any_button_pressed_now();
    if (navigation || pointer)
        ctx.memory().put(tessel_ui::Id::global(tessel_ui::chrome::focus_visible_key), navigation && !pointer);
}

namespace {

// The shell's own dialogs, the question about unsaved changes among them. Each works on the project
// and the tab it was opened over: a project opened, saved or closed under it would take its answer.
bool shell_dialog_open(const AppDialogs& d) {
    return d.site || d.tag || d.pair || d.deleting || d.transfer || d.unsaved;
}

}  // namespace

void take_shortcuts(const App& app, std::vector<AppAction>& out, tessel_ui::Context& ctx) {
    // A text field being edited holds the keyboard; ImGui's navigation focus on a clicked button does
    // not count, or one click would turn the shortcuts off for good. The open palette's own search
    // field does not count either: the palette swallows the shortcuts below itself, but the theme
    // still switches while it is open. A plug-in's dialog, drawn over the shell's own, holds the
    // keyboard as they do.
    const bool plugin_dialog_up = ctx.modal_up() && !app.palette().open;
    const bool focus_taken = app.picker().is_open() || shell_dialog_open(app.dialogs()) || plugin_dialog_up ||
                             (tessel_ui::text_field_holds_keyboard() && !app.palette().open);

    if (ctx.consume_key(mods::ctrl, Key::K) && !(!app.palette().open && focus_taken))
        out.push_back(act::TogglePalette{});
    if (focus_taken) return;

    const bool theme = ctx.consume_key(mods::ctrl | mods::shift, Key::L);
    const bool new_connection = ctx.consume_key(mods::ctrl, Key::N);
    const bool side = ctx.consume_key(mods::ctrl, Key::B);
    const bool open = ctx.consume_key(mods::ctrl, Key::O);
    const bool close = ctx.consume_key(mods::ctrl, Key::W);

    bool page_saves = false;
    if (const model::Tab* tab = app.strip().active()) {
        if (const auto owner = app.registry().index_for_tab(tab->key)) {
            const std::optional<TabTitle> title = app.registry().plugin(*owner)->tab_title(tab->key);
            page_saves = title && title->unsaved;
        }
    }
    const bool save = !page_saves && ctx.consume_key(mods::ctrl, Key::S);

    if (theme) out.push_back(act::ToggleTheme{});
    if (app.palette().open) return;
    if (new_connection) out.push_back(act::NewConnection{});
    if (side) {
        if (app.side().visible()) out.push_back(act::HideSide{});
        else out.push_back(act::ShowSide{false, app.side().section()});
    }
    if (open) out.push_back(act::OpenProject{});
    if (save) out.push_back(act::SaveProject{});
    if (close) {
        if (const auto id = app.active_tab_id()) out.push_back(act::CloseTab{*id});
    }
}

}  // namespace halvex::frame
