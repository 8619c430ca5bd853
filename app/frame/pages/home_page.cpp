/*
 * Builds two lists of rows from the registry and the project, passes them to the toolkit's welcome
 * page and turns the reported clicks into queued actions. home_page calls start_rows and
 * connect_rows on every draw, so a changed registry shows at the next draw with no cache to clear.
 * A click comes back as an index, which has meaning only against the lists the page was drawn
 * from, so both stay unchanged until the clicks are handled. Nothing is carried out here: actions
 * are appended to the caller's queue.
 */
#include "frame/pages/home_page.hpp"

#include "app_helpers/colour.hpp"
#include "app_helpers/rows.hpp"
#include "model/palette_row.hpp"
#include "mark.hpp"

#include <tessel_ui/chrome/welcome.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <array>

namespace halvex::frame {

namespace icons = tessel_ui::icons;

namespace {
constexpr std::size_t connections_per_kind = 3;
// Private-use code points, so these show only in a font that assigns glyphs to them.
constexpr Glyph feature_wire = "\xee\x80\xb8";   // U+E038
constexpr Glyph feature_guard = "\xee\x84\x8b";  // U+E10B
constexpr Glyph feature_files = "\xee\x83\xa3";  // U+E0E3
}  // namespace

std::vector<StartRow> start_rows(const Registry& registry) {
    std::vector<StartRow> rows;
    rows.push_back({"New connection", {act::NewConnection{}}, icons::plus, "Ctrl N"});
    rows.push_back({"Open a project", {act::OpenProject{}}, icons::folder_open, "Ctrl O"});
    rows.push_back({"Watch tags live", {act::OpenTags{}}, icons::tag, std::nullopt});
    for (auto& [plugin, action] : registry.address_actions()) {
        std::optional<std::string_view> keys;
        // StartRow holds only a string_view, so the shortcut's text must outlive the action it is
        // read from.
        if (action.shortcut) keys = intern(*action.shortcut);
        rows.push_back({action.title, {act::Navigate{plugin, action.command}}, action.icon, keys});
    }
    rows.push_back({"Decode a frame, chunk or packet", {act::OpenTab{TabKey::make("decoder")}}, icons::binary,
                    std::nullopt});
    rows.push_back({"Search everything", {act::TogglePalette{}}, icons::search, "Ctrl K"});
    const auto simulators = simulator_actions(registry);
    if (!simulators.empty()) {
        StartRow row{"Start the simulators", {}, icons::flask_conical, std::nullopt};
        // One click starts them all: the row carries one Navigate per simulator action, and
        // home_page queues the whole list in this order.
        for (const auto& [plugin, action] : simulators) row.actions.push_back(act::Navigate{plugin, action.command});
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ConnectRow> connect_rows(const Registry& registry, const project::Project& project) {
    std::vector<ConnectRow> rows;
    const auto& connections = registry.connections();
    for (const auto& plugin : registry.plugins()) {
        const ProtocolKind kind = plugin->kind();
        // Counted afresh for each plug-in, so a protocol with many connections does not use up the
        // places of the next one.
        std::size_t taken = 0;
        for (const ConnectionSummary& c : connections) {
            if (c.kind != kind || taken == connections_per_kind) continue;
            ++taken;
            rows.push_back({c.id, parse_hex_colour(c.color), c.initials, c.name,
                            fmt::format("{} \u00b7 {}", protocol_code(kind), project::group_name(project.sites, c.site)), {}});
        }
    }
    // Counts every saved connection, not just the rows above: with five of one kind and two of
    // another, five rows come first and this one reads "All 7 connections". Having no connection
    // id is what marks it as the count row, and its subtitle field carries the shortcut. An empty
    // list stays empty, so the page's connect_empty text applies.
    if (!rows.empty())
        rows.push_back({std::nullopt, 0, {}, fmt::format("All {} connections", connections.size()), "Ctrl B",
                        icons::network});
    return rows;
}

void home_page(const Registry& registry, const project::Project& project, std::vector<AppAction>& queue,
               tessel_ui::Ui& ui) {
    namespace welcome = tessel_ui::chrome::welcome;
    const std::vector<StartRow> starts = start_rows(registry);
    const std::vector<ConnectRow> connects = connect_rows(registry, project);

    std::vector<welcome::WelcomeItem> start_items;
    for (const StartRow& row : starts) {
        welcome::WelcomeItem item;
        item.icon = row.glyph;
        item.label = row.label;
        if (row.shortcut) {
            item.trail_kind = welcome::Trail::KeyCap;
            item.trail_text = *row.shortcut;
        }
        start_items.push_back(item);
    }
    std::vector<welcome::WelcomeItem> connect_items;
    for (const ConnectRow& row : connects) {
        welcome::WelcomeItem item;
        item.label = row.title;
        // A row with a connection gets its coloured letter tile and muted text; the count row gets
        // its glyph and a key cap. Both take the trailing text from subtitle.
        if (row.connection) {
            item.icon_kind = welcome::ItemIcon::LetterTile;
            item.tile_colour = tessel_ui::Colour::argb(row.colour);
            item.icon = row.initials;
            item.trail_kind = welcome::Trail::Muted;
        } else {
            item.icon = row.glyph;
            item.trail_kind = welcome::Trail::KeyCap;
        }
        item.trail_text = row.subtitle;
        connect_items.push_back(item);
    }
    static constexpr std::array<welcome::WelcomeHint, 3> features{{
        {feature_wire, "The wire, visible: bus, session and broker"},
        {feature_guard, "Live plants ask before any write or publish"},
        {feature_files, "Projects are files you can keep in git"},
    }};
    welcome::WelcomePage page;
    page.logo = [](const tessel_ui::Painter& painter, const tessel_ui::Rect& rect) { paint_mark(painter, rect); };
    page.title = "Halvex";
    page.subtitle = "Version 0.2.0 \u00b7 Modbus, OPC UA and MQTT in one toolkit";
    page.start = start_items;
    page.connect = connect_items;
    page.connect_empty = "No saved connections yet.";
    page.footer = features;

    const welcome::WelcomeOutput out = welcome::show(ui, page);
    if (out.start && *out.start < starts.size())
        for (const AppAction& a : starts[*out.start].actions) queue.push_back(a);
    if (out.connect && *out.connect < connects.size()) {
        const ConnectRow& row = connects[*out.connect];
        // The count row has no connection to open, so it leads to the Explorer section of the side
        // panel instead.
        if (row.connection) queue.push_back(act::OpenConnection{*row.connection});
        else queue.push_back(act::ShowSide{false, SideSection::Explorer});
    }
}

}  // namespace halvex::frame
