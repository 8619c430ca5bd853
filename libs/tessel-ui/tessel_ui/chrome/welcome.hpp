// The welcome page the central area shows while no view is open: logo, title and subtitle, a
// "Start" and a "Connect" list of rows, and three hints along the bottom; two columns on wide
// windows, one on narrow ones, centred in the available rect and scrolled when taller than it.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tessel_ui::chrome::welcome {

// What stands before an item's label.
enum class ItemIcon : std::uint8_t { Glyph, LetterTile };
// What stands at an item's right end: nothing, muted text, text in `trail_colour`, a key cap, a spinner.
enum class Trail : std::uint8_t { None, Muted, Coloured, KeyCap, Spinner };

struct WelcomeItem {
    ItemIcon icon_kind = ItemIcon::Glyph;
    Colour tile_colour{};
    std::string_view icon{};              // the glyph ("icons") or the tile's letters
    Trail trail_kind = Trail::None;
    Colour trail_colour{};
    std::string_view trail_text{};
    std::optional<std::string_view> trail_mono{};  // a second trailing part in monospace
    std::string_view label{};
    bool enabled = true;
};

struct WelcomeHint {
    std::string_view glyph{};
    std::string_view text{};
};

struct WelcomePage {
    std::function<void(const Painter&, const Rect&)> logo;  // paints the 40 x 40 logo
    std::string_view title{};
    std::string_view subtitle{};
    std::span<const WelcomeItem> start{};
    std::span<const WelcomeItem> connect{};
    std::string_view connect_empty{};     // shown instead of the "Connect" rows when there are none
    std::span<const WelcomeHint> footer{};  // at most three are shown
};

struct WelcomeOutput {
    std::optional<std::size_t> start;    // the clicked "Start" row
    std::optional<std::size_t> connect;  // the clicked "Connect" row
};

// Window width from which the page has two columns.
inline constexpr float wide_from = 960;

struct WelcomeLayout {
    float content_width = 0;
    float gap = 0;
    float column_width = 0;
    float list_height = 0;
    float total_height = 0;
    bool wide = false;
};

// The page's measures from the row counts, the available width, the window width and the footer's
// height.
WelcomeLayout compute_layout(std::size_t start_rows, std::size_t connect_rows, float available_width,
                             float window_width, float footer_height);

// The footer hints laid out: each text with its position relative to the first hint's top-left.
struct FooterLayout {
    struct Hint {
        GalleyRef text;
        float x = 0;
        float y = 0;
    };
    std::array<Hint, 3> hints;
    std::size_t count = 0;
    float height = 0;
};
FooterLayout layout_footer(Fonts& fonts, const theme::Colours& colours, std::span<const WelcomeHint> footer,
                           float content_width, bool wide);

// One footer text at 12 points, proportional, `text_secondary`, wrapped at max(`width`, 1).
GalleyRef footer_text(Fonts& fonts, const theme::Colours& colours, std::string_view text, float width);

// One row in `rect` (34 points high; the hover fill reaches 10 points beyond each side). True when
// clicked with the primary button or activated from the keyboard.
bool item_row(Ui& ui, const WelcomeItem& item, const Rect& rect);

// A column heading ("Start", "Connect") with its top at `pos`.
void heading(Ui& ui, std::string_view text, ImVec2 pos);

WelcomeOutput show(Ui& ui, const WelcomePage& page);

}  // namespace tessel_ui::chrome::welcome
