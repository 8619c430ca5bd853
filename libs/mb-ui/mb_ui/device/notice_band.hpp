// A device page notice drawn as a full-width band: the tone's glyph, the title and body as one
// wrapped paragraph, and its buttons beside the text (under it below 480 points of width).
#pragma once

#include <mb_ui/device/notices.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace mb_ui::device {

// The tone's colour in the current theme and its glyph.
tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& colours, NoticeTone tone);
std::string_view tone_glyph(NoticeTone tone);

// Draws `notice` under the id `id`; the button clicked this frame, if any.
std::optional<NoticeButton> notice_band(tessel_ui::Ui& ui, const DeviceNotice& notice, std::string_view id);

}  // namespace mb_ui::device
