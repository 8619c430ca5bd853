// The plug-in's toasts: shown at once with a frame's context, or kept for the next frame when they
// are raised without one (while starting, or by a step that reports after the frame's other work).
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::plugin {

class Toasts {
public:
    // A toast with `glyph`, else the protocol's icon.
    static void show(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph = {});
    // Kept for the end of the next frame, after those kept before it; `first` puts it before them.
    void keep(std::string title, std::string detail, std::string_view glyph, bool first = false);
    // The kept toasts shown, in order.
    void show_kept(halvex::PluginCtx& ctx);

private:
    std::vector<halvex::request::ShowToast> kept_;
};

}  // namespace mqtt_ui::plugin
