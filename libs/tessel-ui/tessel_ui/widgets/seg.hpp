// The segmented control: a row of mutually exclusive chips inside one track, for switching a view
// between a few modes or filters. It is generic over the value the chips stand for; the current
// value lives with the caller, who reads it back after the call. The chip whose value equals the
// current one is drawn raised; activating another enabled chip (primary click, or Space/Enter on the
// focused chip) makes its value the current one.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessel_ui::widgets::seg {

// The chip widths live in a fixed array: further segments are neither laid out nor drawn.
inline constexpr std::size_t max_segments = 16;

// A compact control fits a narrow toolbar: every chip with a label gives up 4 points of padding and
// its content starts 8 points in instead of 10. Which label a compact chip carries is the caller's
// choice (a short one, or none beside an icon).
enum class Density : std::uint8_t { Regular, Compact };

// One chip, in display order. The control only reads it.
template <class T>
struct Segment {
    std::string label;
    std::optional<std::string> icon;     // one glyph of the "icons" family, before the label
    std::optional<std::string> count;    // a number or short text after the label, muted
    std::optional<std::string> tooltip;  // shown while the chip is hovered
    T value{};                           // compared with the current value by ==
    bool enabled = true;                 // a disabled chip ignores clicks and is drawn faded
};

struct ChipLayout {
    GalleyRef label;
    GalleyRef count;  // null without a count
    float width = 0;
};

namespace detail {

// A chip without its value: what the drawing code needs.
struct Chip {
    std::string_view label;
    std::optional<std::string_view> icon;
    std::optional<std::string_view> count;
    std::optional<std::string_view> tooltip;
    bool enabled = true;
    bool current = false;
};

template <class T>
Chip chip_of(const Segment<T>& s, bool current) {
    auto view = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    return {s.label, view(s.icon), view(s.count), view(s.tooltip), s.enabled, current};
}

ChipLayout chip_layout(Fonts& fonts, const Chip& chip, Colour text, Colour count_colour, Density density);

// Draws the chips (at most max_segments) and returns the index of the chip activated this frame
// that is to become current, if any.
std::optional<std::size_t> show_chips(Ui& ui, std::span<const Chip> chips, Density density);

}  // namespace detail

// Lays out one chip: the label (proportional 13) in `text`, the count the same way in
// `count_colour`, and the chip's width from them and the icon.
template <class T>
ChipLayout chip_layout(Fonts& fonts, const Segment<T>& segment, Colour text, Colour count_colour,
                       Density density = Density::Regular) {
    return detail::chip_layout(fonts, detail::chip_of(segment, false), text, count_colour, density);
}

// Draws the control; sets `current` when an enabled chip that is not current is activated. The new
// value shows as current from the next frame on.
template <class T>
    requires std::equality_comparable<T> && std::copy_constructible<T> && std::is_copy_assignable_v<T>
void show(Ui& ui, std::span<const Segment<std::type_identity_t<T>>> segments, T& current,
          Density density = Density::Regular) {
    std::array<detail::Chip, max_segments> chips;
    const std::size_t m = std::min(segments.size(), max_segments);
    for (std::size_t i = 0; i < m; ++i) chips[i] = detail::chip_of(segments[i], segments[i].value == current);
    if (const auto chosen = detail::show_chips(ui, std::span<const detail::Chip>(chips.data(), m), density))
        current = segments[*chosen].value;
}

}  // namespace tessel_ui::widgets::seg
