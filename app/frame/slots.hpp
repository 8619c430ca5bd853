// The contents of the window's areas that App::update lays out, each drawn by its own part of the
// shell. The frame calls them in this order every frame: top bar, status bar, stripe, side panel
// content, then (inside the central area) the tab strip and the page.
//
// Each is defined in a file of its own under this folder, named after it (top_bar.cpp, status_bar.cpp,
// stripe.cpp, side_content.cpp, tab_strip.cpp, central_page.cpp, tags_page.cpp, palette.cpp), so that
// each area grows in its own file.
#pragma once

#include <tessel_ui/ui.hpp>

#include <functional>
#include <vector>

namespace halvex {
struct AppAction;
struct PluginCtx;
class Registry;
}  // namespace halvex

namespace halvex::frame {

class App;
struct DecoderState;
struct ExplorerState;
struct FusionState;
struct PaletteState;

// Each area reads the application, writes only the state it is handed, and appends what the user
// asked for to `out`, the frame's action queue, which the application applies after the frame.

// The bar across the top of the window, 40 points high; `content_width` is the frame's W. Its
// connection menu lends the owning plug-in a context `plugin_ctx` makes.
void top_bar(const App& app, const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out,
             tessel_ui::Ui& ui, float content_width);
// The bar across the bottom of the window, 26 points high; its menus as the top bar's.
void status_bar(const App& app, const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out,
                tessel_ui::Ui& ui);
// The column of section buttons at the left edge, 40 points wide.
void stripe(const App& app, std::vector<AppAction>& out, tessel_ui::Ui& ui);
// The section the side panel shows (`App::side`). It writes the explorer's search text and browse
// target; the plug-ins drawing into the panel get `ctx`.
void side_content(ExplorerState& explorer, const App& app, PluginCtx& ctx, std::vector<AppAction>& out,
                  tessel_ui::Ui& ui);
// The row of open tabs across the top of the central area (nothing without tabs); what the user did
// to the tabs is queued on `out` as tab actions.
void tab_strip(const App& app, std::vector<AppAction>& out, tessel_ui::Ui& ui);
// The page under the tab strip: the active tab's (a plug-in's page gets a context `plugin_ctx`
// makes; the tags and decoder pages their own state), or the home page without an active tab.
void central_page(FusionState& fusion, DecoderState& decoder, const App& app,
                  const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out, tessel_ui::Ui& ui);
// The project tags page, the page of the "tags" tab, drawn from its own state.
void tags_page(FusionState& state, const App& app, std::vector<AppAction>& out, tessel_ui::Ui& ui);
// Fills the palette's `rows` and `actions` from the plug-ins and the project when it opens.
void refresh_palette(PaletteState& state, const App& app);
// The command palette while its `open` is set, drawn by the dialog layer: it writes its own
// state's query, selection and focus, and queues what the user chose (and its closing) on `out`.
void palette(PaletteState& state, const Registry& registry, std::vector<AppAction>& out, tessel_ui::Ui& ui);

}  // namespace halvex::frame
