// App::drain_actions: the end-of-frame step that turns the plug-ins' requests into actions and
// applies the queue.
#include "frame/app.hpp"

#include "fmt/display.hpp"
#include "model/tab_requests.hpp"

namespace halvex::frame {

namespace {

constexpr int max_rounds = 8;

struct Convert {
    App& app;
    model::TabStrip& strip;

    void operator()(halvex::OpenTab& r) { app.queue(act::OpenTab{std::move(r.key)}); }
    // Applied at once: the tabs go before any queued action sees them.
    void operator()(request::CloseTabsOf& r) { strip.close_tabs_of(r.connection); }
    void operator()(request::ShowToast& r) { app.queue(std::move(r)); }
    void operator()(request::ShowSide& r) { app.queue(act::ShowSide{r.toggle, r.section}); }
    void operator()(request::BrowseConnection& r) { app.queue(act::BrowseConnection{std::move(r.connection)}); }
    void operator()(request::OpenDecoder& r) {
        app.queue(act::DecodePaste{std::move(r.decoder), display::hex_with_spaces(r.bytes)});
    }
    // A protocol no plug-in speaks asks for no plug-in in particular: the user picks one.
    void operator()(request::NewConnection& r) {
        std::optional<std::size_t> plugin;
        if (r.kind) plugin = app.registry().index_of_kind(*r.kind);
        app.queue(act::NewConnection{plugin});
    }
    void operator()(request::ToggleRecording& r) { app.queue(act::ToggleRecording{std::move(r.connection)}); }
    void operator()(request::RevealConnection& r) { app.queue(act::RevealConnection{std::move(r.connection)}); }
    void operator()(request::AddTag& r) { app.queue(act::AddTag{std::move(r.prefill)}); }
};

}  // namespace

bool App::drain_actions() {
    const bool applies = !requests_.empty() || !actions_.empty();
    for (int round = 0; round < max_rounds && (!requests_.empty() || !actions_.empty()); ++round) {
        std::vector<PluginRequest> asked = std::move(requests_);
        requests_.clear();
        for (PluginRequest& r : asked) std::visit(Convert{*this, strip_}, r);
        std::vector<AppAction> batch = std::move(actions_);
        actions_.clear();
        for (AppAction& action : batch) apply_action(std::move(action));
        refresh_ctx_selection();
    }
    route_tab_requests();
    return applies;
}

void App::route_tab_requests() { model::route_tab_requests(strip_.closed_tabs, registry_); }

}  // namespace halvex::frame
