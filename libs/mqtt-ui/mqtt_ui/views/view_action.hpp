// What a view asks of the plug-in while it draws: a toast, or the offline decoder opened with some
// bytes. The plug-in carries them out after the page is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_ui::views {

struct ToastAction {
    std::string title;
    std::string detail;
    std::string icon;  // one glyph of the icon font
    friend bool operator==(const ToastAction&, const ToastAction&) = default;
};

struct OpenInDecoderAction {
    std::string decoder;  // "mqtt5" or "mqtt311"
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const OpenInDecoderAction&, const OpenInDecoderAction&) = default;
};

using ViewAction = std::variant<ToastAction, OpenInDecoderAction>;

}  // namespace mqtt_ui::views
