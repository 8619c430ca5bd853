// The small drawing routines every MQTT view and inspector shares: one-line labels that take exactly
// their text's room, icon-and-text rows, count captions, caption/value rows, note rows, paragraphs
// and the banner of a connection that is not up.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace mqtt_ui::views {

// One line, never wrapped nor cut, in exactly `font` and `colour`; senses hover only.
tessel_ui::Response text_label(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour);
tessel_ui::Response text_label_owned(tessel_ui::Ui& ui, std::string text, tessel_ui::FontId font, tessel_ui::Colour colour);

// A 12 x 12 glyph box and a 12 pt label, both in `colour`, 4 apart.
tessel_ui::Response icon_text(tessel_ui::Ui& ui, std::string_view glyph, std::string_view text, tessel_ui::Colour colour);

// "1,234" in 12 pt semibold and the caption word in 12 pt secondary, 4 apart.
void count_caption(tessel_ui::Ui& ui, std::string_view count, std::string_view caption);

// The caption column of the inspectors' and detail panes' field rows.
inline constexpr float field_caption_width = 150;

// A caption column of `caption_width` and the value job wrapped in what is left (at least 60); at
// least 23 high, with a separator line along its bottom.
tessel_ui::Response field_row(tessel_ui::Ui& ui, std::string_view caption, tessel_ui::TextJob value, float caption_width);

// A glyph and a wrapped text; `emphasis` tints the row red and draws the glyph red.
void icon_note(tessel_ui::Ui& ui, std::string_view glyph, tessel_ui::TextJob text, bool emphasis);

// A wrapped text inset 12 at the sides and 5 above and below.
void paragraph(tessel_ui::Ui& ui, tessel_ui::TextJob text);

// The badges of the MQTT views: quiet, 24 high, an icon of 14; `on` draws it switched on.
tessel_ui::widgets::ButtonSpec badge(std::string_view icon, std::string_view label, bool on = false);

// The empty-state block of a connection by its session: connecting, reconnecting (with the broker's
// last DISCONNECT), closed with a failure, or not connected (also without a session).
void connection_banner(tessel_ui::Ui& ui, std::string_view name, std::string_view url,
                       const mqtt_engine::ConnState* session);

// Texts of the banner, for the banner and its tests.
struct BannerText {
    std::string_view glyph;
    std::string title;
    std::string body;
};
BannerText banner_text(std::string_view name, std::string_view url, const mqtt_engine::ConnState* session);

}  // namespace mqtt_ui::views
