// The plug-in's entries into its publish and rebirth dialogs and its topic-map page, for the
// commands and menus: each is the queued action the views use, carried out at once.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/plugin/actions.hpp>

namespace mqtt_ui::plugin {

namespace {

void apply_one(MqttPlugin& plugin, halvex::PluginCtx& ctx, MqttAction action) {
    std::vector<MqttAction> actions;
    actions.push_back(std::move(action));
    plugin.apply(ctx, actions);
}

}  // namespace

void MqttPlugin::open_publish(halvex::PluginCtx& ctx, std::string_view id) {
    apply_one(*this, ctx, action::PrepareCommand{.conn = std::string(id)});
}

void MqttPlugin::open_rebirth(halvex::PluginCtx& ctx, std::string_view id, std::string_view node, std::optional<std::string> group) {
    apply_one(*this, ctx, action::Rebirth{std::string(id), std::string(node), std::move(group)});
}

void MqttPlugin::open_map(halvex::PluginCtx& ctx, std::string_view name) {
    apply_one(*this, ctx, action::OpenMap{std::string(name)});
}

}  // namespace mqtt_ui::plugin
