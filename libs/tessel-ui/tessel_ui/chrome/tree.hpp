// The navigation tree of the explorer and the protocol views, one row per call: the caller walks its
// own data, keeps its own expanded state and decides each row's depth; the row reports its click, its
// "…" button and its link. Rows outside the visible area cost only their allocation, so a caller may
// call `show` for every row of a long tree. Also the secondary text line under explorer entries and
// the side rail's section buttons.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tessel_ui::chrome::tree {

// What one small item at a row's right end shows.
enum class PartKind : std::uint8_t {
    Muted,      // `text` in muted text (11 px)
    MutedMono,  // `text` in muted monospace (12 px)
    BadGlyph,   // the glyph `text`, then the text `extra`, both in `bad`
    WarnGlyph,  // the same in `warn`
    WarnText,   // `extra` in `warn`
    Glyph,      // the glyph `text` in `colour`
    Dot,        // a status dot in `colour`
    Swatch,     // a square in `colour`, then `text` in muted text
};

struct TreePart {
    PartKind kind = PartKind::Muted;
    Colour colour{};
    std::string_view text{};
    std::string_view extra{};
};

// What stands before the label: a glyph, a letter tile or a status circle in the icon colour.
enum class RowIcon : std::uint8_t { Glyph, LetterTile, StatusCircle };
// The chevron before the icon; a leaf has none.
enum class Expander : std::uint8_t { Collapsed, Expanded, Leaf };

// Everything one row shows; built by the caller for each row, read only here. The texts must
// outlive the call.
struct TreeRow {
    RowIcon icon_kind = RowIcon::Glyph;
    Colour icon_colour{};                 // the tile's or the circle's colour
    std::string_view icon{};              // the glyph ("icons") or the tile's letters
    std::string_view label{};
    std::span<const TreePart> parts{};    // drawn right-aligned, the last one rightmost
    std::string_view query{};             // the filter text, lower case; empty for none
    std::uint64_t depth = 0;            // indent level, 0 at the top
    std::optional<std::string_view> count{};  // a short pill before the label
    std::optional<std::string_view> hint{};   // a monospace hint after the label
    std::optional<std::string_view> link{};   // a clickable pill at the right end
    bool medium = false;                // label in "inter-medium"
    bool mono = false;                  // label in the monospace face
    bool selected = false;
    bool more = false;                  // the row has a "…" menu button
    bool guides = false;                // indent guides
    Expander expander = Expander::Leaf;
    // The row's own id, made in the caller's id scope; empty takes the next automatic id. A row whose
    // menus or state must stay with its item while rows before it come and go names its item here.
    std::string_view id{};
};

struct TreeRowResponse {
    Response row;
    std::optional<Response> more;   // when `more` is set
    std::optional<Response> link;   // when `link` is given and the row was drawn
};

// Row height in points.
inline constexpr float row_height = 24;

// Allocates a row of the available width, 24 points high, draws it and returns its interaction.
// The "…" button's id is the row's id combined with "more", the link's with "link".
TreeRowResponse show(Ui& ui, const TreeRow& row);

// A circle of radius 5 in `colour` at 25 % opacity and over it one of radius 3 in the full colour.
void status_dot(const Painter& painter, Colour colour, ImVec2 centre);

// The byte range of the label the query highlights: the first occurrence of `query` in the label
// with the letters A to Z folded, when it starts and ends on character boundaries; none otherwise.
struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const Match&, const Match&) = default;
};
std::optional<Match> query_match(std::string_view label, std::string_view query);

struct DetailLine {
    std::string_view text{};
    std::optional<std::string_view> suffix{};
    bool mono = false;   // the text in the monospace face
    bool dim = false;    // the text in `text_muted` instead of `text_secondary`
};

// A 22-point line of secondary text under an explorer entry (no interaction).
void detail_line(Ui& ui, const DetailLine& line);

// The line shown when a filter leaves nothing: "Nothing matches “query”.".
void no_matches(Ui& ui, std::string_view query);

}  // namespace tessel_ui::chrome::tree

namespace tessel_ui::chrome {

struct RailItem {
    std::optional<std::string_view> hint{};  // e.g. the keyboard shortcut, shown in the tooltip
    std::string_view icon{};                 // one glyph of the "icons" family
    std::string_view name{};
    bool active = false;
    bool dot = false;                      // a notification dot
};

// The side rail's square section button in the caller's `rect`; `indicator` draws the accent bar
// just outside the left edge of the active button. Returns the click result, with the tooltip.
Response rail_button(Ui& ui, const Rect& rect, const RailItem& item, bool indicator);

}  // namespace tessel_ui::chrome
