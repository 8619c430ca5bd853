/*
 * Builds each toast through one helper with a muted tone, then requests it at once or queues it in
 * `kept_` until a frame's context is at hand.
 */
#include <mqtt_ui/plugin/toasts.hpp>

#include <halvex/protocol.hpp>

namespace mqtt_ui::plugin {

namespace {

halvex::request::ShowToast toast(std::string title, std::string detail, std::string_view glyph) {
    const std::string_view icon = glyph.empty() ? halvex::protocol_icon(halvex::ProtocolKind::Mqtt) : glyph;
    return halvex::request::ShowToast{std::move(title), std::move(detail), std::string(icon), halvex::Tone::Muted};
}

}  // namespace

void Toasts::show(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph) {
    ctx.request(toast(std::move(title), std::move(detail), glyph));
}

void Toasts::keep(std::string title, std::string detail, std::string_view glyph, bool first) {
    halvex::request::ShowToast kept = toast(std::move(title), std::move(detail), glyph);
    // With A and B kept, C kept as `first` gives C, A, B.
    if (first) kept_.insert(kept_.begin(), std::move(kept));
    else kept_.push_back(std::move(kept));
}

void Toasts::show_kept(halvex::PluginCtx& ctx) {
    for (halvex::request::ShowToast& t : kept_) ctx.request(std::move(t));
    // The texts were moved out above; without clearing, emptied toasts would be requested again
    // next time.
    kept_.clear();
}

}  // namespace mqtt_ui::plugin
