// The plug-in's tab pages: a connection's pages, its Packets tab, a saved recording's page and a
// topic map's page. A page draws from a copy taken under the engine's read lock (page_copy.hpp),
// but for the pages that read the topic store throughout, which draw under it. It owns the frame's
// copy; the rest it draws from belongs to the plug-in and is handed in by reference.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/file_exports.hpp>
#include <mqtt_ui/plugin/session_mirror.hpp>
#include <mqtt_ui/plugin/tab_views.hpp>
#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/recordings/flow.hpp>
#include <mqtt_ui/store/store.hpp>
#include <mqtt_ui/topic_maps/library.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::plugin {

// What the pages read and change of the plug-in's.
struct PagesParts {
    const store::Store& store;
    const std::optional<mqtt_engine::engine::EngineHandle>& engine;
    TabViews& tab_views;
    SessionMirror& sessions;
    topic_maps::Library& maps;
    const std::vector<proto::GatewayFinding>& gateway_problems;
    const PayloadNotation& notation;
    proto::CertCache& cert_cache;
    recordings::Flow& recordings;
    const std::filesystem::path& recordings_folder;
    ExportFlow& exports;
};

class Pages {
public:
    explicit Pages(PagesParts parts) : parts_(std::move(parts)) {}
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // A connection's page other than Packets; the actions it queued are left in `actions`.
    void connection(halvex::PluginCtx& ctx, WorkspaceTab which, const store::Profile& profile, tessel_ui::Ui& ui,
                    std::vector<MqttAction>& actions);
    // A connection's Packets tab, over a copy of its packet log that follows the engine's entry.
    void packets(halvex::PluginCtx& ctx, const std::string& id, tessel_ui::Ui& ui);
    // A saved recording's page, read through the recordings' loads.
    void recording(halvex::PluginCtx& ctx, const std::string& folder, tessel_ui::Ui& ui);
    // A topic map's page, checked against every connection's topic store.
    void map(halvex::PluginCtx& ctx, const std::string& key, tessel_ui::Ui& ui, std::vector<MqttAction>& actions);

private:
    PagesParts parts_;
    mqtt_engine::shared::State page_copy_;  // what the shown page draws this frame (page_copy.hpp)
};

}  // namespace mqtt_ui::plugin
