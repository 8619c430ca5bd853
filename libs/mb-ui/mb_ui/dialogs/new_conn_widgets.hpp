// The drawing pieces every page of the connection dialog is built from: field labels and text
// fields with their check message, hint lines with inline `code` and **bold** markup, section
// headings, two-column rows, drop-down choices, notices and the colour swatches.
#pragma once

#include <mb_ui/dialogs/new_conn.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::dialogs {

inline constexpr float full_width = std::numeric_limits<float>::infinity();

// Keeps a field's toolkit state with its name, whichever fields the page draws before it.
struct IdScope {
    explicit IdScope(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }
    ~IdScope() { ImGui::PopID(); }
    IdScope(const IdScope&) = delete;
    IdScope& operator=(const IdScope&) = delete;
};

// The first message standing under `field`, and the removal of all of them.
std::optional<std::string_view> first_message(const NewConnDialog& dialog, FieldId field);
void drop_messages(NewConnDialog& dialog, FieldId field);

void field_label(tessel_ui::Ui& ui, std::string_view text);
// A labelled single-line field; the message, when given, frames it in red and stands under it.
// True when the text changed this frame.
bool text_field(tessel_ui::Ui& ui, std::string_view label, std::string& text, std::string_view placeholder, bool mono,
                std::optional<std::string_view> message, bool masked = false);

// The text with its markup laid out: `code` in monospace, **bold** in the medium face, both in
// `emphasis`; a lone asterisk, and asterisks inside code, stay as they are.
tessel_ui::TextJob hint_text(std::string_view text, float size, tessel_ui::Colour plain, tessel_ui::Colour emphasis,
                             float wrap_width);
// A glyph and a wrapped 12-point paragraph with markup, in `colour` (the muted colour by default).
void hint_line(tessel_ui::Ui& ui, std::string_view glyph, std::string_view text, std::optional<tessel_ui::Colour> colour = {});
// A section title, with the badge "optional" when asked.
void section_heading(tessel_ui::Ui& ui, std::string_view title, bool optional_badge = false);

// Two columns 14 points apart, as high as the taller one: equal, or the right one `right_width` wide.
void two_columns(tessel_ui::Ui& ui, std::string_view id, const std::function<void(tessel_ui::Ui&)>& left,
                 const std::function<void(tessel_ui::Ui&)>& right, std::optional<float> right_width = std::nullopt);

// A drop-down; the index picked this frame, if any. `shown` that matches no option marks none.
std::optional<std::size_t> choice_box(tessel_ui::Ui& ui, std::string_view id, std::string_view shown,
                                      std::span<const std::string> options);

// A framed notice: info (blue) or warning (red) accent, a glyph, a title and a body with markup.
void notice(tessel_ui::Ui& ui, bool warning, std::string_view glyph, std::string_view title, std::string_view body);

// The eight connection colours (0xAABBGGRR), in the order they are offered.
inline constexpr std::uint32_t swatch_colours[] = {0xff5aa24f, 0xfff07435, 0xff2c91c9, 0xff3d45d6,
                                                   0xff8f44b4, 0xffa69a1e, 0xffd1617b, 0xff80736e};
void colour_swatches(tessel_ui::Ui& ui, std::uint32_t& colour);

}  // namespace mb_ui::dialogs
