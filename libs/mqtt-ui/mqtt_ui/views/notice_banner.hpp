// The notice banner of the MQTT pages: a strip tinted with its kind's colour, the kind's glyph, a
// strong title, the message and, optionally, an action (a pill the page draws) at the right, or
// under the text when the strip is narrower than 480. The pieces are public so that pages with an
// action of their own (the Sparkplug page's "Show", the topic detail's "Clear retained…") build
// their banners from the same body and areas.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace mqtt_ui::views {

enum class BannerKind : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

// Info (U+E0F9), alert-triangle (U+E193) or circle-x (U+E084).
std::string_view banner_glyph(BannerKind kind);
// The kind's colour in a theme: the info blue, the warning or the error colour.
tessel_ui::Colour banner_colour(BannerKind kind, const tessel_ui::theme::Colours& colours);

// What the body shows; the texts are borrowed for the frame.
struct BannerBody {
    BannerKind kind = BannerKind::Info;
    tessel_ui::Colour colour;      // the glyph's colour, the caller's choice
    std::string_view title;        // may be empty
    std::string_view message;
};

// Below this width the action goes under the body.
inline constexpr float banner_stack_width = 480;

// The label beside the glyph: the title in 12 pt "inter-medium" in the strong colour (left out when
// empty), then, 4 points after a title, the message in 12 pt in the secondary colour; wrapped at
// `wrap_width`.
tessel_ui::TextJob banner_label(const BannerBody& body, const tessel_ui::theme::Colours& colours, float wrap_width);

// The banner's fill: the kind colour mixed at 9 % into the base background of the theme.
tessel_ui::Colour banner_fill(tessel_ui::Colour kind_colour, const tessel_ui::theme::Colours& colours);

// The body into the ui: items 8 apart, the glyph at 14 pt centred in a 14 x 14 square (painted only
// when the square is in view), then the label wrapped at the room left.
void banner_body(const BannerBody& body, tessel_ui::Ui& ui);
// The body in a child area limited to `rect`; returns the rectangle it used.
tessel_ui::Rect banner_body_area(tessel_ui::Ui& parent, const tessel_ui::Rect& rect, const BannerBody& body);
// The action in a child area limited to `rect`, items 6 apart, laid out from the right edge when
// `from_right`; returns the rectangle it used.
tessel_ui::Rect banner_action_area(tessel_ui::Ui& parent, const tessel_ui::Rect& rect,
                                   const std::function<void(tessel_ui::Ui&)>& action, bool from_right);

// The whole banner across the ui's width: fill, body, the optional action, and a line under it.
void banner(tessel_ui::Ui& ui, const BannerBody& body, const std::function<void(tessel_ui::Ui&)>& action = nullptr);

// A banner in the kind's own colour whose action, when given, is a quiet pill labelled `link`;
// true in the frame the pill is clicked. Pills with equal labels on one page are told apart by `key`.
bool notice_banner(tessel_ui::Ui& ui, BannerKind kind, std::string_view title, std::string_view text,
                   std::optional<std::string_view> link = std::nullopt, std::uint64_t key = 0);

}  // namespace mqtt_ui::views
