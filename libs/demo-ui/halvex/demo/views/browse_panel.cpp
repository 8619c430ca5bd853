/*
 * Turns one of two fixed tables into tree rows and draws them under a search box and a hint.
 * browse_tree copies the table for the kind into items, and show_browse_panel builds that list
 * anew on each call. The filter text, which the caller owns, is therefore the only state that
 * lasts from one call to the next.
 */
#include <halvex/demo/views/browse_panel.hpp>

#include <hvx_core/ascii.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <array>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

// One row of a tree stored flat: its parent is the nearest earlier line with a smaller level, so
// moving a line can move it to another branch.
struct TreeLine {
    std::uint64_t level;
    std::uint8_t state;
    Glyph icon;
    std::string_view label;
};

// "Speed" at level 3 belongs to "P101" at level 2, whose branch ends at "P102", again level 2. The
// count must match the lines: a larger one compiles and adds blank rows at the end.
constexpr std::array<TreeLine, 14> opcua_tree{{
    {0, 1, icons::folder_open, "Objects"},
    {1, 1, icons::folder_open, "Intake"},
    {2, 1, icons::box, "P101"},
    {3, 2, icons::variable, "Speed"},
    {3, 2, icons::variable, "SpeedSetpoint"},
    {3, 2, icons::variable, "MotorCurrent"},
    {3, 2, icons::function_square, "Start"},
    {2, 0, icons::box, "P102"},
    {1, 0, icons::folder, "Filtration"},
    {1, 1, icons::folder_open, "Storage"},
    {2, 1, icons::box, "T301"},
    {3, 2, icons::variable, "Level"},
    {0, 0, icons::folder, "Types"},
    {0, 0, icons::folder, "Views"},
}};

constexpr std::array<TreeLine, 12> mqtt_tree{{
    {0, 1, icons::folder_open, "spBv1.0"},
    {1, 1, icons::folder_open, "ColdStorage"},
    {2, 0, icons::folder, "NBIRTH"},
    {2, 1, icons::folder_open, "DDATA"},
    {3, 1, icons::folder_open, "gw-line-a"},
    {4, 2, icons::radio, "cold-room-1"},
    {4, 2, icons::radio, "cold-room-2"},
    {4, 2, icons::radio, "cold-room-3"},
    {2, 0, icons::folder, "DCMD"},
    {1, 2, icons::rss, "STATE/scada-host"},
    {0, 0, icons::folder, "cold"},
    {0, 0, icons::folder, "$SYS"},
}};

}  // namespace

std::vector<BrowseItem> browse_tree(ProtocolKind kind) {
    // The two arrays differ in length and so in type; converting both to a span gives the
    // conditional a common type.
    const std::span<const TreeLine> lines =
        kind == ProtocolKind::OpcUa ? std::span<const TreeLine>(opcua_tree) : std::span<const TreeLine>(mqtt_tree);
    std::vector<BrowseItem> out;
    out.reserve(lines.size());
    // Labels repeat across branches ("Speed" under two pumps); the row's place keeps its id apart.
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.push_back(
            BrowseItem{std::to_string(i), std::string(lines[i].label), lines[i].state, lines[i].icon, lines[i].level});
    return out;
}

void show_browse_panel(tessel_ui::Ui& ui, PluginCtx& ctx, ProtocolKind kind, std::string& filter) {
    const bool nodes = kind == ProtocolKind::OpcUa;
    tessel_ui::widgets::search_box(ui, filter, nodes ? "Search nodes" : "Search topics");
    tessel_ui::widgets::muted_note(ui, nodes ? "Right-click a variable to add it to a subscription."
                                             : "Right-click a topic to subscribe or publish.");
    // Lowered after the search box has run, so the rows are matched against the text as just
    // edited.
    const std::string lowered = hvx_core::ascii::lower(filter);
    const auto items = browse_tree(kind);
    tessel_ui::widgets::scroll_area(ui, "demo-browse",
                                    [&](tessel_ui::Ui& body) { browse_rows(body, items, filter, lowered, true, ctx); });
}

}  // namespace halvex::demo
