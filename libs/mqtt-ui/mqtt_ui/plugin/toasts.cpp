#include <mqtt_ui/plugin/toasts.hpp>

#include <halvex/protocol.hpp>

namespace mqtt_ui::plugin {

void Toasts::show(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph) {
    const std::string_view icon = glyph.empty() ? halvex::protocol_icon(halvex::ProtocolKind::Mqtt) : glyph;
    ctx.request(halvex::request::ShowToast{std::move(title), std::move(detail), std::string(icon), halvex::Tone::Muted});
}

void Toasts::keep(std::string title, std::string detail, std::string_view glyph, bool first) {
    Kept kept{std::move(title), std::move(detail), glyph};
    if (first) kept_.insert(kept_.begin(), std::move(kept));
    else kept_.push_back(std::move(kept));
}

void Toasts::show_kept(halvex::PluginCtx& ctx) {
    for (Kept& k : kept_) show(ctx, std::move(k.title), std::move(k.detail), k.glyph);
    kept_.clear();
}

}  // namespace mqtt_ui::plugin
