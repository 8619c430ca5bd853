/*
 * Draws the page of one topic map: a toolbar, a strip of notes, and either a table of entries with
 * an inspector or the map as YAML. show finds the map, checks its entries against the connection's
 * session, and lets the toolbar report clicks as flags that it acts on once the notes are drawn.
 * Import, revert and save work on the map itself, while the table draws from copies taken before
 * them. Toasts and requests to open a tab are queued in page.actions.
 */
#include <mqtt_ui/workspace/map_page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/workspace/map_actions.hpp>
#include <mqtt_ui/workspace/map_check.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/docview.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::views::map {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace docview = tessel_ui::widgets::docview;

constexpr std::string_view map_glyph = "\uE36B";

// The order here is tied to the case numbers in cell: a column put in or moved needs the same
// change there. The list is built once, so the returned reference stays valid between draws.
const std::vector<widgets::GridColumn>& columns() {
    static const std::vector<widgets::GridColumn> list{
        {"", std::nullopt, 30, false, false},    {"topic", std::nullopt, 260, false, true}, {"metric · path", std::nullopt, 130, false, false},
        {"tag", std::nullopt, 170, false, false}, {"value", std::nullopt, 90, false, false}, {"unit", std::nullopt, 50, false, false},
        {"check", std::nullopt, 220, false, false},
    };
    return list;
}

// A state other than ok, problem or warning falls through to the last glyph; state_colour falls
// through in the same way to the link colour, so the two chains must be changed together.
std::string_view state_glyph(std::uint8_t state) {
    return state == check_ok ? "\uE06C" : state == check_problem ? "\uE084" : state == check_warning ? "\uE193" : "\uE0F9";
}

tessel_ui::Colour state_colour(const tessel_ui::theme::Colours& c, std::uint8_t state) {
    return state == check_ok ? c.good : state == check_problem ? c.bad : state == check_warning ? c.warn : c.link;
}

// The entry as the inspector lists it: the values as they are, without the file's quoting.
std::string entry_lines(const topicmap::Entry& e) {
    // With topic a/b, no metric, path $.t, tag T1 and an empty unit, the result has three lines:
    // "- topic: a/b", "path: "$.t"" and "tag: T1". A metric takes precedence, so an entry that has
    // both lists no path.
    std::string out = "- topic: " + e.topic;
    if (e.metric) out += "\n  metric: " + *e.metric;
    else if (e.path) out += fmt::format("\n  path: \"{}\"", *e.path);
    out += "\n  tag: " + e.tag;
    if (!e.unit.empty()) out += fmt::format("\n  unit: \"{}\"", e.unit);
    return out;
}

// Draws one cell from an entry and the check made for it; the caller must pass the same row's
// pair. Metric takes precedence over path, as in entry_lines, and an entry with neither gives an
// empty cell.
void cell(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const topicmap::Entry& e, const EntryCheck& check,
          const tessel_ui::theme::Colours& c) {
    const FontId mono = FontId::monospace(12.5f);
    const auto put = [&](std::string_view t, FontId f, tessel_ui::Colour colour) { widgets::rich_grid::cell_text(cell, fonts, t, f, colour); };
    switch (cell.column) {
    case 0: put(state_glyph(check.state), tessel_ui::FontId{12.5f, tessel_ui::FontFamily::Icons}, state_colour(c, check.state)); break;
    case 1: widgets::rich_grid::cell_job(cell, fonts, topic_job(TextJob{}, e.topic, c.text, c.text_muted)); break;
    case 2: put(e.metric ? *e.metric : e.path.value_or(""), mono, c.text); break;
    case 3: put(e.tag, mono, c.text); break;
    case 4:
        // A warning overrides the colour of the value's class, so a doubtful value stands out in
        // its own column as well as in the check column. Without a value the cell shows a muted
        // dash.
        if (check.value_text)
            put(*check.value_text, mono, check.state == check_warning ? c.warn : value_colour(c, check.value_class));
        else put("—", mono, c.text_muted);
        break;
    case 5: put(e.unit, FontId::proportional(12), c.text_secondary); break;
    case 6:
        put(check.detail, FontId::proportional(12),
            check.state == check_problem ? c.bad : check.state == check_warning ? c.warn : c.text_muted);
        break;
    default: break;
    }
}

struct ToolbarOutput {
    bool import = false, save = false, revert = false;
};

// Reports clicks and leaves the map as it is, which is why it takes the map as const; show carries
// out what was asked. Save and Revert are enabled just while the map is dirty.
ToolbarOutput toolbar(Ui& ui, const topicmap::TopicMap& map, MapViewState& state) {
    ToolbarOutput out;
    const auto& c = ui.colours();
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y + 6}, {ui.max_rect().max.x - 12, ui.cursor().y + 38}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            static const std::vector<widgets::seg::Segment<bool>> views{{"Table", "\uE17D", std::nullopt, std::nullopt, false, true},
                                                                         {"YAML", "\uE0CC", std::nullopt, std::nullopt, true, true}};
            widgets::seg::show<bool>(row, views, state.yaml);
            out.import = widgets::button(row, badge("\uE0C5", "Import from births")).clicked_or_activated();
            if (!map.location.empty()) text_label(row, map.location, FontId::proportional(12), c.text_muted);
            if (map.dirty) {
                const tessel_ui::Colour amber = ui.ctx().dark() ? tessel_ui::Colour::rgb(0xE2B45C) : tessel_ui::Colour::rgb(0xA36B00);
                const auto dot = row.allocate({8, 16}, tessel_ui::Sense::Hover);
                row.painter().circle_filled(dot.rect.centre(), 3.5f, amber);
                text_label(row, "Unsaved edits", FontId::proportional(12), amber);
            }
            widgets::ButtonSpec save = badge("\uE14D", "Save");
            save.enabled = map.dirty;
            out.save = widgets::button(row, save).clicked_or_activated();
            widgets::ButtonSpec revert = badge("\uE2A1", "Revert");
            revert.enabled = map.dirty;
            out.revert = widgets::button(row, revert).clicked_or_activated();
        });
    });
    // The bar spans 6 to 38 below the cursor, so an advance of 44 leaves the same 6 under it as
    // above it.
    ui.advance({0, 44});
    return out;
}

// Draws the inspector first, because panel returns the rectangle that is left for the grid.
// entries and checks are indexed with the same row number, so checks needs an element for each
// entry.
void table(Ui& ui, MapPage& page, const topicmap::TopicMap& map, const std::vector<topicmap::Entry>& entries,
           const std::vector<EntryCheck>& checks, MapViewState& state) {
    if (entries.empty()) {
        widgets::empty_state(ui, map_glyph, "No entries", "Import them from the births, or edit the YAML.");
        return;
    }
    // The list may have shrunk since the row was picked: 7 with three entries left becomes 2. This
    // has to stay below the empty test, since size() - 1 would wrap round at zero.
    state.selected = std::min(state.selected, entries.size() - 1);
    const topicmap::Entry& e = entries[state.selected];
    const EntryCheck& check = checks[state.selected];
    // The map's id is part of the panel and grid ids, which keeps the widget state of different
    // maps apart.
    const Id panel_id = Id::global("mq-map-insp").with(map.id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        const std::string lines = entry_lines(e);
        widgets::inspector::frame(pane, panel_id, {e.tag, e.metric ? "Sparkplug metric" : "JSON path", lines}, [&](Ui& body) {
            const auto& c = body.colours();
            const auto mono = [&](std::string_view t, tessel_ui::Colour colour) { return TextJob::simple(t, FontId::monospace(12), colour); };
            field_row(body, "topic", mono(e.topic, c.text), 90);
            field_row(body, "tag", mono(e.tag, c.text), 90);
            field_row(body, "value", mono(check.value_text.value_or("—"), value_colour(c, check.value_class)), 90);
            field_row(body, "check", mono(check.detail, state_colour(c, check.state)), 90);
            paragraph(body, TextJob::simple(lines, FontId::monospace(12), c.text_secondary, body.max_rect().width() - 24));
        });
    });
    const Id grid_id = Id::global("mq-map-grid").with(map.id);
    const auto& c = ui.colours();
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns(), entries.size(), state.selected, std::nullopt, nullptr,
                                        [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                            cell(cx, body.fonts(), entries[cx.row], checks[cx.row], c);
                                        });
    });
    // The inspector is already drawn at this point, so a clicked row appears in it on the next
    // draw.
    if (grid.clicked && *grid.clicked < entries.size()) state.selected = *grid.clicked;
    if (grid.double_clicked && *grid.double_clicked < entries.size())
        page.actions.push_back(proto::action::Open{proto::TabFocus{2, 0, entries[*grid.double_clicked].topic}, map.doc.broker, WorkspaceTab::Topics});
}

// Writes the document out as it stands in memory, so unsaved edits are included, then colours and
// lays out that text.
void yaml(Ui& ui, const topicmap::TopicMap& map, std::string_view label) {
    const std::string text = topicmap::write_map(map.doc, fmt::format("{}{}", map.id, topicmap::map_extension), label);
    const auto tokens = docview::yaml_tokens(text);
    const TextJob job = docview::highlight(text, tokens, FontId::monospace(12.5f), std::nullopt, ui.colours());
    const std::string id = "mq-map-yaml-" + map.id;
    widgets::scroll_area(ui, id.c_str(), [&](Ui& body) {
        const auto galley = body.fonts().layout(job);
        // The extra 24 and 16 are margins on both sides: the text starts 12 in and 8 down, leaving
        // 12 and 8 at the far edges.
        const auto r = body.allocate({galley->size.x + 24, galley->size.y + 16}, tessel_ui::Sense::Hover);
        body.painter().galley({r.rect.min.x + 12, r.rect.min.y + 8}, *galley, body.colours().text);
    });
}

}  // namespace

// Ids are searched through the whole list before names, so an id wins over an earlier map that has
// the key as its name. With maps a (named "b") and b, the key "b" gives the second. The result is
// null when nothing matches; otherwise it points into the vector and must not be kept across
// changes to it.
topicmap::TopicMap* find_map(std::vector<topicmap::TopicMap>& maps, std::string_view key) {
    auto it = std::find_if(maps.begin(), maps.end(), [&](const topicmap::TopicMap& m) { return m.id == key; });
    if (it == maps.end()) it = std::find_if(maps.begin(), maps.end(), [&](const topicmap::TopicMap& m) { return m.name == key; });
    return it == maps.end() ? nullptr : &*it;
}

std::string connection_label(const std::vector<Profile>& profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& x) { return x.id == id; });
    // An id without a profile is shown as it is, so the label still tells which connection the map
    // refers to.
    return p == profiles.end() ? std::string(id) : p->name;
}

void show(Ui& ui, MapPage& page, std::string_view map_key, MapViewState& state) {
    topicmap::TopicMap* map = find_map(page.maps, map_key);
    if (!map) {
        widgets::empty_state(ui, map_glyph, "No such topic map", map_key);
        return;
    }
    // Returning before the toolbar and the Ctrl+S test is what keeps a map that failed to load
    // from reaching save_map.
    if (map->load_error) {
        // Shown, never saved over: the file stays as it is until it is mended.
        widgets::empty_state(ui, map_glyph, fmt::format("{}{} could not be read", map->id, topicmap::map_extension), *map->load_error);
        return;
    }
    const std::string conn = map->doc.broker;
    const std::string label = connection_label(page.profiles, conn);
    page.shown.insert(conn);
    const mqtt_engine::ConnState* session = page.shared.find(conn);
    // A copy, because import and revert below may change the map's entries while the table still
    // has to draw rows that match checks.
    const std::vector<topicmap::Entry> entries = map->doc.entries;
    const std::vector<EntryCheck> checks = entry_checks(session, entries, conn, page.now_ms, page.findings);

    ui.set_spacing({0, 0});
    const ToolbarOutput asked = toolbar(ui, *map, state);
    std::vector<docview::Note> notes;
    // The cast to NoteKind takes the number over unchanged, so the kinds from map_notes must be
    // numbered like NoteKind.
    for (auto& [kind, text] : map_notes(entries, checks, label)) notes.push_back({std::move(text), docview::NoteKind(kind)});
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.max_rect().max.y}},
             [&](Ui& strip) { strip.vertical([&](Ui& col) { docview::notes_bar(col, notes); }); });
    ui.advance({0, 30});

    const auto toast = [&](Toast t) { page.actions.push_back(proto::action::Notice{std::move(t.title), std::move(t.text), std::move(t.glyph)}); };
    // Importing reads the births from the session; without one the request is dropped and no toast
    // appears.
    if (asked.import && session) toast(import_births(*map, *session));
    if (asked.revert && map->dirty) revert_map(*map);
    // Called whether or not the map is dirty, so the shortcut is consumed on this page even when
    // there is nothing to save.
    const bool ctrl_s = ui.ctx().keys().consume(tessel_ui::mods::ctrl, tessel_ui::Key::S);
    if ((asked.save || ctrl_s) && map->dirty) toast(save_map(*map, label));

    // The YAML view reads the map after the actions and so shows their result at once; the table,
    // drawn from the copies, follows on the next draw.
    if (state.yaml) yaml(ui, *map, label);
    else table(ui, page, *map, entries, checks, state);
}

}  // namespace mqtt_ui::views::map
