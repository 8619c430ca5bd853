// The command palette: a modal search box over the whole window. The application fills it with one
// item per thing the user can jump to or run, filed under sections; the palette ranks the items
// against the query, groups them by section, lets the user pick one with the keyboard or the pointer
// and reports the chosen item's index. All its state is the application's `Palette` record.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets::palette {

// A protocol marker drawn instead of the icon: a letter tile in the colour with the text.
struct Marker {
    Colour colour;
    std::string text;
};

struct PaletteItem {
    // Lower-cases title and detail (full Unicode lower-casing) into `search` = "<title> <detail>";
    // no marker, no dot, both flags off.
    PaletteItem(std::string section, std::string icon, std::string title, std::string detail, std::string shortcut);

    std::string title;
    std::string detail;           // right-aligned, or run on after the title in inline sections
    std::string search;           // lower(title), one space, lower(detail): the text searched
    std::size_t title_len = 0;    // bytes of lower(title), the head of `search`
    std::string section;          // rows are grouped by it
    std::string icon;             // one glyph of "icons"
    std::string shortcut;         // shown at the row's right end; empty: none
    std::optional<Marker> marker;
    std::optional<Colour> dot;    // a status dot left of a right-aligned detail
    bool mono = false;            // title in "mono-medium" 12.5 instead of "inter-semibold" 13
    bool hide_when_idle = false;  // never listed while the query is empty
};

// Scores: 3 the title starts with the whole needle (every row of the empty query scores 3), 2 the
// title holds the whole needle, 1 every word of the needle occurs somewhere in `search`.
struct PaletteRow {
    std::size_t item = 0;
    std::uint8_t score = 0;
    friend bool operator==(const PaletteRow&, const PaletteRow&) = default;
};

struct PaletteSection {
    std::string_view section;  // into the items of the same frame
    std::uint8_t best = 0;
};

struct Palette {
    // Configuration, set by the application at start.
    std::string hint;                          // in the empty query field
    std::vector<std::string> idle_sections;    // listed while the query is empty
    std::vector<std::string> inline_sections;  // rows run the detail on after the title
    std::string empty_text;                    // when nothing matches; "{}" stands for the query
    std::size_t per_section = 6;               // most rows shown per section

    // Working state.
    std::string query;
    std::string needle;                    // the query trimmed and lower-cased
    std::vector<PaletteRow> results;       // this frame's rows, in display order
    std::vector<PaletteSection> sections;  // sections with a match, in rank order
    std::size_t selected = 0;              // the highlighted row
    bool open = false;
    bool focus_pending = false;            // the query field takes the focus next frame, the list starts at its top
    std::vector<PaletteItem> items;        // rebuilt by the application each time the palette opens

    // Opening: the items, focus requested, selection on the first row, the query as given (the
    // palette command opens with an empty one).
    void open_with(std::vector<PaletteItem> new_items, std::string new_query = {});
};

// Fills `needle`, `results` and `sections` from `query` and `items`; the working lists keep their
// capacity from frame to frame.
void rank(Palette& palette);

// Once per frame while `open` is set, outside any window: ranks, handles the keys, draws the modal
// layer and returns the index into `items` of the item chosen this frame. Closes on a click on the
// backdrop, on Escape and on a choice. The context learns that a modal is up (Context::modal_up).
std::optional<std::size_t> show(Context& ctx, Palette& palette);

}  // namespace tessel_ui::widgets::palette
