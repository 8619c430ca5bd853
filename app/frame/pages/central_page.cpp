// The page under the tab strip: that of the active tab, or the home page.
#include "frame/app.hpp"

#include "frame/pages/home_page.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void central_page(FusionState& fusion, DecoderState& decoder, const App& app,
                  const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out, tessel_ui::Ui& ui) {
    const model::Tab* tab = app.strip().active();
    if (!tab) {
        home_page(app.registry(), app.project(), out, ui);
        return;
    }
    const TabKey key = tab->key;
    const Registry& registry = app.registry();
    if (key.target) {
        // The target decides, even when the key also names a protocol.
        if (Protocol* plugin = registry.by_connection(*key.target)) {
            PluginCtx ctx = plugin_ctx();
            plugin->show_tab(ctx, key, ui);
        }
        return;
    }
    if (key.protocol) {
        if (const auto index = registry.index_of_kind(*key.protocol)) {
            PluginCtx ctx = plugin_ctx();
            registry.plugin(*index)->show_tab(ctx, key, ui);
        }
        return;
    }
    if (key.kind == "tags") tags_page(fusion, app, out, ui);
    else if (key.kind == "decoder") decoder_page(ui, decoder, registry, plugin_ctx);
}

}  // namespace halvex::frame
