// The one entry to the MQTT plug-in's tab pages: which page a tab shows, the frame's copy of its
// profile, the engine's state the page draws from, the page's kept state, and afterwards the actions
// the page queued, run outside the lock. A page draws from a copy taken under the read lock
// (page_copy.hpp), but for the pages that read the topic store throughout, which draw under it.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/plugin/session_config.hpp>
#include <mqtt_ui/topic_maps/page.hpp>
#include <mqtt_ui/plugin/page_copy.hpp>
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
// they draw under the engine's read lock.
bool reads_topic_store(WorkspaceTab tab) {
    return tab == WorkspaceTab::Topics || tab == WorkspaceTab::Sparkplug;
}

std::int64_t frame_now(const halvex::PluginCtx& ctx) {
    if (ctx.now_ms) return std::int64_t(ctx.now_ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The client certificate a profile presents, read once per connection: a page is drawn every frame.
std::span<const mqtt_engine::CertSummary> MqttPlugin::client_certificates(const Profile& profile) {
    return cert_cache_lookup(cert_cache_, profile);
}

// A connection's tab connects it once when it has no session yet; after the user disconnects,
// showing the tab again does not reconnect it.
void MqttPlugin::show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) {
    if (tab.kind == "recording" && tab.item) return show_recording(ctx, *tab.item, ui);
    const auto parsed = proto::parse_tab_key(tab);
    if (!parsed) return;
    if (parsed->first == WorkspaceTab::Map) return show_map(ctx, parsed->second, ui);
    const auto [which, id] = *parsed;
    const auto saved = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const Profile& p) { return p.id == id; });
    if (saved == store_.profiles.end()) return;
    const Profile profile = *saved;
    // The topics page marks the rows it drew once it has drawn them; every other page shows the
    // whole connection.
    if (which != WorkspaceTab::Topics) mark_shown(id);
    if (std::find(connect_requested_.begin(), connect_requested_.end(), id) == connect_requested_.end() && connection_state(id) == halvex::LinkState::NotConnected) {
        connect_requested_.push_back(id);
        if (auto done = connect(id); !done) notice(ctx, "Could not connect", done.error(), tessel_ui::icons::x_circle);
    }
    if (which == WorkspaceTab::Packets) return show_packets(ctx, id, ui);

    const auto certificates = client_certificates(profile);
    views::TabViewState& state = tab_views_.state_to_draw(id, which);
    std::vector<MqttAction> actions;
    const std::int64_t now_ms = frame_now(ctx);
    subscriptions::SubsFigures subs_figures;  // the subscriptions page's figures of the topic store
    const auto draw = [&](const mqtt_engine::shared::State& shared) {
        const views::PageContext page{shared, profile, certificates, actions, shared.find(id), now_ms, notation_};
        switch (which) {
        case WorkspaceTab::Session: session::show_session(ui, page); break;
        case WorkspaceTab::Subs: subscriptions::draw(ui, page, std::get<views::SubsViewState>(state), subs_figures); break;
        case WorkspaceTab::Sim: simulator::show(ui, page, shared.sim_status ? &*shared.sim_status : nullptr); break;
        case WorkspaceTab::Sparkplug: sparkplug::show(ui, page, std::get<views::SparkplugViewState>(state), gateway_problems_); break;
        case WorkspaceTab::Topics: {
            auto& topics = std::get<views::TopicsViewState>(state);
            topics::show(ui, page, topics, {maps_.maps(), topics::export_folder()});
            sessions_.mark_topics(id, topics.drawn_topics);
            break;
        }
        default: break;  // Packets and topic-map tabs are drawn above
        }
    };
    if (!engine_) draw(mqtt_engine::shared::State{});
    else if (reads_topic_store(which)) engine_->shared()->read(draw);
    else {
        // The lock is held for the copy only; the page draws from the copy.
        engine_->shared()->read([&](const mqtt_engine::shared::State& live) {
            views::take_page_copy(page_copy_, live, id, now_ms);
            if (const auto* session = live.find(id); session && which == WorkspaceTab::Subs)
                subs_figures = subscriptions::take_figures(*session, std::get<views::SubsViewState>(state), now_ms);
        });
        draw(page_copy_);
    }
    apply(ctx, actions);
}

// A topic map is checked against every connection's topic store: it draws under the read lock.
void MqttPlugin::show_map(halvex::PluginCtx& ctx, const std::string& key, tessel_ui::Ui& ui) {
    std::vector<MqttAction> actions;
    views::MapViewState& state = tab_views_.map(key);
    const auto draw = [&](const mqtt_engine::shared::State& shared) {
        topic_maps::MapPage page{maps_.maps(), store_.profiles, shared, gateway_problems_, frame_now(ctx), actions, sessions_.frame_shown()};
        topic_maps::show(ui, page, key, state);
    };
    if (engine_) engine_->shared()->read(draw);
    else draw(mqtt_engine::shared::State{});
    apply(ctx, actions);
}

}  // namespace mqtt_ui::plugin
