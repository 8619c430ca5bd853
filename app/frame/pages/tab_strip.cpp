// The row of open tabs across the top of the central area.
#include "frame/pages/tab_strip.hpp"

#include "frame/app.hpp"
#include "frame/slots.hpp"

#include "app_helpers/colour.hpp"
#include "model/lookups.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

namespace halvex::frame {

namespace tabs = tessel_ui::chrome::tabs;

std::vector<tabs::Tab> tab_descriptions(const App& app) {
    std::vector<tabs::Tab> out;
    out.reserve(app.strip().tabs.size());
    const std::string file_name = app.project().file_name();
    for (const model::Tab& tab : app.strip().tabs) {
        const TabTitle title = model::tab_title(app.registry(), tab.key, file_name);
        tabs::Tab d;
        d.icon = std::string(title.icon);
        d.title = title.title;
        d.id = tab.id;
        const ConnectionSummary* connection = nullptr;
        // The id is looked up before its summary is asked for. A tab without a target, or whose
        // target the registry does not list, keeps the null pointer and so gets "Workspace" and
        // the default colour.
        if (tab.key.target && app.registry().index_of_connection(*tab.key.target))
            connection = app.registry().summary(*tab.key.target);
        d.subtitle = connection ? connection->name : "Workspace";
        d.colour = tessel_ui::Colour::argb(connection ? parse_hex_colour(connection->color) : default_colour);
        bool unsaved = false;
        if (const auto owner = app.registry().index_for_tab(tab.key)) {
            const std::optional<TabTitle> label = app.registry().plugin(*owner)->tab_title(tab.key);
            // An owner that returns no title for the tab counts as having nothing unsaved.
            unsaved = label && label->unsaved;
        } else {
            // Reached only when no plug-in owns the tab. The project's dirty flag marks just the
            // plain "tags" tab; one with a target or protocol gets no dot here.
            unsaved = tab.key.kind == "tags" && !tab.key.target && !tab.key.protocol && app.project().dirty;
        }
        d.dot = unsaved ? tabs::TabDot::Secondary : tabs::TabDot::None;
        out.push_back(std::move(d));
    }
    return out;
}

void queue_strip_actions(std::vector<AppAction>& out, std::span<const tabs::Tab> drawn, const StripGesture& g) {
    // Turns a drawn index into the tab's id. Ids still name the right tab after an earlier action
    // in the queue has moved or closed others, which an index would not. An index past the end
    // gives nothing, and its action is dropped.
    auto id_at = [&](std::size_t i) -> std::optional<std::uint64_t> {
        if (i < drawn.size()) return drawn[i].id;
        return std::nullopt;
    };
    if (g.clicked)
        if (const auto id = id_at(*g.clicked)) out.push_back(act::SelectTab{*id});
    if (g.moved) {
        const auto from = id_at(g.moved->first);
        const auto to = id_at(g.moved->second);
        // Both ends must resolve, otherwise the move is left out entirely.
        if (from && to) out.push_back(act::MoveTab{*from, *to});
    }
    // close_index is 0 when nothing was closed, so this may find the first tab without any close
    // being asked for; the None case below then queues nothing.
    const auto target = id_at(g.close_index);
    if (!target) return;
    switch (g.close) {
        case StripGesture::Close::One: out.push_back(act::CloseTab{*target}); break;
        case StripGesture::Close::Others: out.push_back(act::CloseOtherTabs{*target}); break;
        case StripGesture::Close::All: out.push_back(act::CloseAllTabs{}); break;
        case StripGesture::Close::None: break;
    }
}

void tab_strip(const App& app, std::vector<AppAction>& queue, tessel_ui::Ui& ui) {
    if (app.strip().tabs.empty()) return;
    // Clicks, moves and closes are reported as indices into this list, so the same list is passed
    // on to queue_strip_actions.
    const std::vector<tabs::Tab> drawn = tab_descriptions(app);
    tabs::TabStrip row;
    row.tabs = drawn;
    row.active = app.strip().active_tab;
    row.max_tab_width = 300;
    const tabs::TabsOutput out = tabs::show(ui, row);

    StripGesture gesture;
    gesture.clicked = out.clicked;
    gesture.moved = out.moved;
    if (out.closed) {
        gesture.close = StripGesture::Close::One;
        gesture.close_index = *out.closed;
    }
    const tessel_ui::chrome::Frame menu = tessel_ui::chrome::menu_frame(ui.colours());
    // Each response belongs to the tab at the same index. A "Close others" chosen on the third tab
    // sets close_index to 2 and ends up as CloseOtherTabs with the id of drawn[2].
    for (std::size_t i = 0; i < out.responses.size(); ++i) {
        tessel_ui::popup::context_menu(ui, out.responses[i], menu, [&](tessel_ui::Ui& body) {
            using tessel_ui::widgets::menu_item;
            auto choose = [&](StripGesture::Close close) {
                // Replaces a close already noted from the tab's own button, so a frame yields at
                // most one close action.
                gesture.close = close;
                gesture.close_index = i;
            };
            if (tessel_ui::popup::chosen(menu_item(body, tessel_ui::icons::x, "Close", "Ctrl W", false, true, 2)))
                choose(StripGesture::Close::One);
            if (tessel_ui::popup::chosen(menu_item(body, std::nullopt, "Close others", std::nullopt, false, true, 2)))
                choose(StripGesture::Close::Others);
            if (tessel_ui::popup::chosen(menu_item(body, std::nullopt, "Close all", std::nullopt, false, true, 2)))
                choose(StripGesture::Close::All);
        });
    }
    // Queued only after the loop, because the menus may still change the gesture.
    queue_strip_actions(queue, drawn, gesture);
}

}  // namespace halvex::frame
