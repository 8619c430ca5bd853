// The one entry to the MQTT plug-in's tab pages: which page a tab shows, the frame's copy of its
// profile, the engine's state the page draws from, the page's kept state, and afterwards the actions
// the page queued, run outside the lock.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/pages.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/plugin/session_config.hpp>
#include <mqtt_ui/topic_maps/page.hpp>
#include <mqtt_ui/views/page_copy.hpp>
#include <mqtt_ui/session/page.hpp>
#include <mqtt_ui/simulator/page.hpp>
#include <mqtt_ui/sparkplug/page.hpp>
#include <mqtt_ui/subscriptions/page.hpp>
#include <mqtt_ui/topics/model.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <chrono>

namespace mqtt_ui::plugin {
namespace {

// The pages that read the connection's topic store throughout, which is not copied (page_copy.hpp):
// they draw under the engine's read lock. The simulator page lists the store's topics as the
// topics the bench broker served.
bool reads_topic_store(WorkspaceTab tab) {
    return tab == WorkspaceTab::Topics || tab == WorkspaceTab::Sparkplug || tab == WorkspaceTab::Sim;
}

std::int64_t frame_now(const halvex::PluginCtx& ctx) {
    if (ctx.now_ms) return std::int64_t(ctx.now_ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// A connection's tab connects it once when it has no session yet; after the user disconnects,
// showing the tab again does not reconnect it.
void MqttPlugin::show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) {
    if (tab.kind == "recording" && tab.item) return pages_.recording(ctx, *tab.item, ui);
    const auto parsed = proto::parse_tab_key(tab);
    if (!parsed) return;
    std::vector<MqttAction> actions;
    if (parsed->first == WorkspaceTab::Map) {
        pages_.map(ctx, parsed->second, ui, actions);
        return actions_.apply(ctx, actions);
    }
    const auto [which, id] = *parsed;
    const auto saved = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    if (saved == store_.profiles.end()) return;
    const store::Profile profile = *saved;
    // The topics page marks the rows it drew once it has drawn them; every other page shows the
    // whole connection.
    if (which != WorkspaceTab::Topics) link_.sessions.mark_shown(id);
    if (!connections_.asked(id) && connections_.state(id) == halvex::LinkState::NotConnected) {
        if (auto done = connections_.ask(id); !done) Toasts::show(ctx, "Could not connect", done.error(), tessel_ui::icons::x_circle);
    }
    if (which == WorkspaceTab::Packets) return pages_.packets(ctx, id, ui);
    pages_.connection(ctx, which, profile, ui, actions);
    actions_.apply(ctx, actions);
}

void Pages::connection(halvex::PluginCtx& ctx, WorkspaceTab which, const store::Profile& profile, tessel_ui::Ui& ui,
                       std::vector<MqttAction>& actions) {
    const std::string& id = profile.id;
    // The client certificate a profile presents, read once per connection: a page is drawn every frame.
    const std::span<const mqtt_engine::CertSummary> certificates = proto::cert_cache_lookup(parts_.cert_cache, profile);
    views::TabViewState& state = parts_.tab_views.state_to_draw(id, which);
    const std::int64_t now_ms = frame_now(ctx);
    subscriptions::SubsFigures subs_figures;  // the subscriptions page's figures of the topic store
    const auto draw = [&](const mqtt_engine::shared::State& shared) {
        const views::PageContext page{shared, profile, certificates, actions, shared.find(id), now_ms, parts_.notation};
        switch (which) {
        case WorkspaceTab::Session: session::show_session(ui, page); break;
        case WorkspaceTab::Subs: subscriptions::draw(ui, page, std::get<views::SubsViewState>(state), subs_figures); break;
        case WorkspaceTab::Sim: simulator::show(ui, page, shared.sim_status ? &*shared.sim_status : nullptr); break;
        case WorkspaceTab::Sparkplug: sparkplug::show(ui, page, std::get<views::SparkplugViewState>(state), parts_.gateway_problems); break;
        case WorkspaceTab::Topics: {
            auto& topics = std::get<views::TopicsViewState>(state);
            topics::show(ui, page, topics, {parts_.maps.maps(), topics::export_folder()});
            parts_.sessions.mark_topics(id, topics.drawn_topics);
            break;
        }
        default: break;  // Packets and topic-map tabs have pages of their own
        }
    };
    const auto& engine = parts_.engine;
    if (!engine) draw(mqtt_engine::shared::State{});
    else if (reads_topic_store(which)) engine->shared()->read(draw);
    else {
        // The lock is held for the copy only; the page draws from the copy.
        engine->shared()->read([&](const mqtt_engine::shared::State& live) {
            views::take_page_copy(page_copy_, live, id, now_ms);
            if (const auto* session = live.find(id); session && which == WorkspaceTab::Subs)
                subs_figures = subscriptions::take_figures(*session, std::get<views::SubsViewState>(state), now_ms);
        });
        draw(page_copy_);
    }
}

// A topic map is checked against every connection's topic store: it draws under the read lock.
void Pages::map(halvex::PluginCtx& ctx, const std::string& key, tessel_ui::Ui& ui, std::vector<MqttAction>& actions) {
    views::MapViewState& state = parts_.tab_views.map(key);
    const auto draw = [&](const mqtt_engine::shared::State& shared) {
        topic_maps::MapPage page{parts_.maps.maps(), parts_.store.profiles, shared, parts_.gateway_problems, frame_now(ctx), actions,
                                 parts_.sessions.frame_shown()};
        topic_maps::show(ui, page, key, state);
    };
    if (parts_.engine) parts_.engine->shared()->read(draw);
    else draw(mqtt_engine::shared::State{});
}

}  // namespace mqtt_ui::plugin
