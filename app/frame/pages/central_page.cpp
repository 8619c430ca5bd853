// App::central_page: the page under the tab strip, that of the active tab or the home page.
#include "frame/app.hpp"

#include "frame/slots.hpp"

namespace halvex::frame {

void App::central_page(tessel_ui::Ui& ui) {
    const model::Tab* tab = strip_.active();
    if (!tab) {
        home_page(ui);
        return;
    }
    const TabKey key = tab->key;
    if (key.target) {
        // The target decides, even when the key also names a protocol.
        if (Protocol* plugin = registry_.by_connection(*key.target)) {
            PluginCtx ctx = shell_ctx();
            plugin->show_tab(ctx, key, ui);
        }
        return;
    }
    if (key.protocol) {
        if (const auto index = registry_.index_of_kind(*key.protocol)) {
            PluginCtx ctx = shell_ctx();
            registry_.plugin(*index)->show_tab(ctx, key, ui);
        }
        return;
    }
    if (key.kind == "tags") tags_page(fusion_, *this, actions_, ui);
    else if (key.kind == "decoder") decoder_page(ui, decoder_, registry_, [this] { return shell_ctx(); });
}

}  // namespace halvex::frame
