/*
 * Draws the page of one topic map and carries out what the user asks for on it. show finds the
 * map, checks its entries against the live session, draws the toolbar and the notes, acts on the
 * buttons, and then draws either the grid with its inspector or the YAML text. Entries and checks
 * travel as two lists in step, so index i in one belongs to index i in the other. The chosen view
 * and the selected row live in the caller's MapViewState, while toasts and requests to open a
 * topic are queued in `page.actions`.
 */
#include <mqtt_ui/topic_maps/page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/topic_maps/actions.hpp>
#include <mqtt_ui/topic_maps/check.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/docview.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::topic_maps {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace docview = tessel_ui::widgets::docview;

constexpr std::string_view map_glyph = "\uE36B";

// The order is tied to the column numbers in grid_rows: moving or adding a column here needs the
// same change in its switch. The list is built once, on the first call.
const std::vector<widgets::GridColumn>& columns() {
    static const std::vector<widgets::GridColumn> list{
        {"", std::nullopt, 30, false, false},    {"topic", std::nullopt, 260, false, true}, {"metric · path", std::nullopt, 130, false, false},
        {"tag", std::nullopt, 170, false, false}, {"value", std::nullopt, 90, false, false}, {"unit", std::nullopt, 50, false, false},
        {"check", std::nullopt, 220, false, false},
    };
    return list;
}

std::string_view state_glyph(CheckState state) {
    switch (state) {
        case CheckState::Ok: return "\uE226";
        // Info leaves the switch for the return below, which thereby also covers a value outside
        // the enum. state_colour and note_kind are built the same way, so a new state needs a case
        // in all three or it will look like Info.
        case CheckState::Info: break;
        case CheckState::Warning: return "\uE193";
        case CheckState::Problem: return "\uE084";
    }
    return "\uE0F9";
}

tessel_ui::Colour state_colour(const tessel_ui::theme::Colours& c, CheckState state) {
    switch (state) {
        case CheckState::Ok: return c.good;
        case CheckState::Info: break;
        case CheckState::Warning: return c.warn;
        case CheckState::Problem: return c.bad;
    }
    return c.link;
}

docview::NoteKind note_kind(CheckState state) {
    switch (state) {
        case CheckState::Ok: return docview::NoteKind::Fine;
        case CheckState::Info: break;
        case CheckState::Warning: return docview::NoteKind::Warning;
        case CheckState::Problem: return docview::NoteKind::Error;
    }
    return docview::NoteKind::Hint;
}

// The entry as the inspector lists it: the values as they are, without the file's quoting.
std::string entry_lines(const topic_maps::Entry& e) {
    std::string out = "- topic: " + e.topic;
    if (e.metric) out += "\n  metric: " + *e.metric;
    else if (e.path) out += fmt::format("\n  path: \"{}\"", *e.path);
    out += "\n  tag: " + e.tag;
    if (!e.unit.empty()) out += fmt::format("\n  unit: \"{}\"", e.unit);
    return out;
}

// The grid's cell painter: one cell of entry `cell.row` and its check.
void grid_rows(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const topic_maps::Entry& e, const EntryCheck& check,
               const tessel_ui::theme::Colours& c) {
    const FontId mono = FontId::monospace(12.5f);
    const auto put = [&](std::string_view t, FontId f, tessel_ui::Colour colour) { widgets::rich_grid::cell_text(cell, fonts, t, f, colour); };
    switch (cell.column) {
    case 0: put(state_glyph(check.state), tessel_ui::FontId{12, tessel_ui::FontFamily::Icons}, state_colour(c, check.state)); break;
    case 1: widgets::rich_grid::cell_job(cell, fonts, views::topic_job(TextJob{}, e.topic, c.text, c.text_muted)); break;
    case 2: put(e.metric ? *e.metric : e.path.value_or(""), mono, c.text); break;
    case 3: put(e.tag, mono, c.text); break;
    case 4:
        if (check.value_text)
            put(*check.value_text, mono, check.state == CheckState::Warning ? c.warn : value_colour(c, check.value_class));
        else put("—", mono, c.text_muted);
        break;
    case 5: put(e.unit, FontId::proportional(12), c.text_muted); break;
    case 6:
        put(check.detail, FontId::proportional(12),
            check.state == CheckState::Problem ? c.bad : check.state == CheckState::Warning ? c.warn : c.text_muted);
        break;
    default: break;
    }
}

// What was pressed in this frame. The toolbar only reports it; show does the work, after the notes
// are drawn.
struct ToolbarOutput {
    bool import = false, save = false, revert = false;
};

// Import reads the births of the connection's session, so it is enabled only while there is one.
ToolbarOutput toolbar(Ui& ui, const topic_maps::TopicMap& map, bool has_session, views::MapViewState& state) {
    ToolbarOutput out;
    const auto& c = ui.colours();
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y + 6}, {ui.max_rect().max.x - 12, ui.cursor().y + 38}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            static const std::vector<widgets::seg::Segment<bool>> views{{"Table", "\uE17D", std::nullopt, std::nullopt, false, true},
                                                                         {"YAML", "\uE0CC", std::nullopt, std::nullopt, true, true}};
            // The choice goes straight into `state.yaml`, which show reads further down, so a
            // switch of view takes effect in the same frame.
            widgets::seg::show<bool>(row, views, state.yaml);
            widgets::ButtonSpec import = views::badge("\uE0C5", "Import from births");
            import.enabled = has_session;
            out.import = widgets::button(row, import).clicked_or_activated();
            if (!map.location.empty()) views::text_label(row, map.location, FontId::proportional(12), c.text_muted);
            if (map.dirty) {
                const tessel_ui::Colour amber = ui.ctx().dark() ? tessel_ui::Colour::rgb(0xE2B45C) : tessel_ui::Colour::rgb(0xA36B00);
                const auto dot = row.allocate({8, 16}, tessel_ui::Sense::Hover);
                row.painter().circle_filled(dot.rect.centre(), 3.5f, amber);
                views::text_label(row, "Unsaved edits", FontId::proportional(12), amber);
            }
            widgets::ButtonSpec save = views::badge("\uE14D", "Save");
            // Greying the button out does not cover Ctrl+S, so show tests `dirty` again before it
            // saves.
            save.enabled = map.dirty;
            out.save = widgets::button(row, save).clicked_or_activated();
            widgets::ButtonSpec revert = views::badge("\uE2A1", "Revert");
            revert.enabled = map.dirty;
            out.revert = widgets::button(row, revert).clicked_or_activated();
        });
    });
    // The bar was drawn in a rectangle of its own, from 6 to 38 below the cursor. 44 moves past it
    // and leaves another 6 beneath.
    ui.advance({0, 44});
    return out;
}

void table(Ui& ui, MapPage& page, const topic_maps::TopicMap& map, const std::vector<topic_maps::Entry>& entries,
           const std::vector<EntryCheck>& checks, views::MapViewState& state) {
    // Must come before the selection is clamped: with no entries, size() - 1 would wrap round to a
    // huge unsigned number and the indexing below would run off the list.
    if (entries.empty()) {
        widgets::empty_state(ui, map_glyph, "No entries", "Import them from the births, or edit the YAML.");
        return;
    }
    // The selection is kept between frames, and the list may have become shorter since: row 5 of a
    // map that now has 3 entries becomes row 2.
    state.selected = std::min(state.selected, entries.size() - 1);
    const topic_maps::Entry& e = entries[state.selected];
    const EntryCheck& check = checks[state.selected];
    // The map's id is part of the panel's and the grid's ids, so what the widgets remember under
    // an id is not shared between two maps.
    const Id panel_id = Id::global("mq-map-insp").with(map.id);
    // The panel comes first because it returns the area left over for the grid. The inspector
    // therefore shows the selection as it was before this frame's click, and follows on the next
    // one.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        const std::string lines = entry_lines(e);
        widgets::inspector::frame(pane, panel_id, {e.tag, e.metric ? "Sparkplug metric" : "JSON path", lines}, [&](Ui& body) {
            tags_caption(body, body.colours());
            entry_inspector(body, body.colours(), lines, check, e);
        });
    });
    const Id grid_id = Id::global("mq-map-grid").with(map.id);
    const auto& c = ui.colours();
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns(), entries.size(), state.selected, std::nullopt, nullptr,
                                        [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                            grid_rows(cx, body.fonts(), entries[cx.row], checks[cx.row], c);
                                        });
    });
    if (grid.clicked && *grid.clicked < entries.size()) state.selected = *grid.clicked;
    // A double click asks for the entry's topic to be opened on the map's own broker, in the
    // Topics tab. It is only queued here, so nothing changes under the page while it is being
    // drawn.
    if (grid.double_clicked && *grid.double_clicked < entries.size())
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::Topic, 0, entries[*grid.double_clicked].topic}, map.doc.broker, plugin::WorkspaceTab::Topics});
}

void yaml(Ui& ui, const topic_maps::TopicMap& map, std::string_view label) {
    // The text is made from the edited document on each call, so this view shows unsaved edits and
    // not what the file holds.
    const std::string text = topic_maps::write_map(map.doc, fmt::format("{}{}", map.id, topic_maps::map_extension), label);
    const auto tokens = docview::yaml_tokens(text);
    const TextJob job = docview::highlight(text, tokens, FontId::monospace(12.5f), std::nullopt, ui.colours());
    const std::string id = "mq-map-yaml-" + map.id;
    widgets::scroll_area(ui, id.c_str(), [&](Ui& body) {
        yaml_block(body, *body.fonts().layout(job), body.colours());
    });
}

}  // namespace

void entry_inspector(Ui& ui, const tessel_ui::theme::Colours& c, std::string_view yaml_text, const EntryCheck& check,
                     const topic_maps::Entry& entry) {
    ui.add_space(4);
    // The entry's YAML in a filled, rounded box inset from the body's edges.
    TextJob job = docview::highlight(yaml_text, docview::yaml_tokens(yaml_text), FontId::monospace(12.5f), std::nullopt, c);
    // 24 is the box's inset of 12 on both sides and 16 the text's padding of 8 on both sides, the
    // same figures as used for `frame` and the text below: a pane 300 wide wraps at 260. The lower
    // bound keeps a very narrow pane from giving a negative width.
    job.wrap.max_width = std::max(0.0f, ui.available_width() - 24 - 16);
    // Laid out before the space is allocated, because the height of the box depends on how the
    // text wraps; the 12 added to it is 6 above and 6 below.
    const auto galley = ui.fonts().layout(job);
    ui.add_space(8);
    const auto box = ui.allocate({ui.available_width(), galley->size.y + 12}, tessel_ui::Sense::Hover);
    const Rect frame{{box.rect.min.x + 12, box.rect.min.y}, {box.rect.max.x - 12, box.rect.max.y}};
    ui.painter().rect_filled(frame, 6, c.field);
    ui.painter().galley({frame.min.x + 8, frame.min.y + 6}, *galley, c.text);
    ui.add_space(8);

    const tessel_ui::Colour check_colour = check.state == CheckState::Warning ? c.warn : check.state == CheckState::Problem ? c.bad : c.text;
    views::field_row(ui, "Check", TextJob::simple(check.detail, FontId::proportional(12), check_colour), 150);
    if (check.value_text) views::field_row(ui, "Value", TextJob::simple(*check.value_text, FontId::monospace(12), value_colour(c, check.value_class)), 150);
    else views::field_row(ui, "Value", TextJob::simple("\u2014", FontId::monospace(12), c.text_muted), 150);
    if (entry.metric)
        views::icon_note(ui, "\uE542",
                  TextJob::simple("The file names the metric; at run time Halvex finds its alias in the DBIRTH and reads DDATA by "
                                  "alias. A rebirth that renumbers aliases needs no change here.",
                                  FontId::proportional(12), c.text_secondary),
                  false);
    ui.add_space(16);
}

void tags_caption(Ui& ui, const tessel_ui::theme::Colours& c) {
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        views::text_label(row, "Used by the project's tags", FontId::proportional(11), c.text_muted);
    });
}

void yaml_block(Ui& ui, const tessel_ui::Galley& text, const tessel_ui::theme::Colours& c) {
    // The whole text is allocated with its margins, 12 on the left and 8 at the top, so that the
    // scroll area around it learns its full size.
    const auto r = ui.allocate({text.size.x + 24, text.size.y + 24}, tessel_ui::Sense::Hover);
    ui.painter().galley({r.rect.min.x + 12, r.rect.min.y + 8}, text, c.text);
}

// An id match anywhere in the list beats a name match, because names can repeat where file names
// in a folder cannot. The pointer leads into `maps` and holds only until that list is changed.
topic_maps::TopicMap* find_map(std::vector<topic_maps::TopicMap>& maps, std::string_view key) {
    auto it = std::find_if(maps.begin(), maps.end(), [&](const topic_maps::TopicMap& m) { return m.id == key; });
    if (it == maps.end()) it = std::find_if(maps.begin(), maps.end(), [&](const topic_maps::TopicMap& m) { return m.name == key; });
    return it == maps.end() ? nullptr : &*it;
}

std::string connection_label(const std::vector<store::Profile>& profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    // A connection that is no longer among the profiles is shown by its id.
    return p == profiles.end() ? std::string(id) : p->name;
}

void show(Ui& ui, MapPage& page, std::string_view map_key, views::MapViewState& state) {
    topic_maps::TopicMap* map = find_map(page.maps, map_key);
    if (!map) {
        widgets::empty_state(ui, map_glyph, "No such topic map", map_key);
        return;
    }
    // This return comes before the toolbar and the Ctrl+S handling, so neither can reach a map
    // whose document is empty only because its file failed to load.
    if (map->load_error) {
        // Shown, never saved over: the file stays as it is until it is mended.
        widgets::empty_state(ui, map_glyph, fmt::format("{}{} could not be read", map->id, topic_maps::map_extension), *map->load_error);
        return;
    }
    const std::string conn = map->doc.broker;
    const std::string label = connection_label(page.profiles, conn);
    page.shown.insert(conn);
    // Null without a session: the checks are still made and have to cope with that, while the
    // import is disabled.
    const mqtt_engine::ConnState* session = page.shared.find(conn);
    // A copy, because import and revert below are handed the map itself. A reference could then
    // fall out of step with `checks`, which table indexes by the same row numbers.
    const std::vector<topic_maps::Entry> entries = map->doc.entries;
    const std::vector<EntryCheck> checks = entry_checks(session, entries, conn, page.now_ms, page.findings);

    ui.set_spacing({0, 0});
    const ToolbarOutput asked = toolbar(ui, *map, session != nullptr, state);
    std::vector<docview::Note> notes;
    // `state` here is the note's check state and hides the view state of the same name for this
    // loop. The list from map_notes is a temporary that lives until the loop ends, so its texts
    // can be moved out.
    for (auto& [state, text] : map_notes(entries, checks, label)) notes.push_back({std::move(text), note_kind(state)});
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.max_rect().max.y}},
             [&](Ui& strip) { strip.vertical([&](Ui& col) { docview::notes_bar(col, notes); }); });
    // The notes strip takes a fixed 30, with or without notes, so the content below does not jump
    // when a note comes or goes.
    ui.advance({0, 30});

    const auto toast = [&](halvex::request::ShowToast t) { page.actions.push_back(std::move(t)); };
    if (asked.import && session) toast(import_births(*map, *session));
    if (asked.revert && map->dirty) revert_map(*map);
    // A dialog over the page has Ctrl+S to itself.
    const bool ctrl_s = !ui.ctx().modal_up() && ui.ctx().keys().consume(tessel_ui::mods::ctrl, tessel_ui::Key::S);
    // `dirty` is read after the revert, so a map that has just lost its edits is not written.
    if ((asked.save || ctrl_s) && map->dirty) toast(save_map(*map, label));

    // Drawn after the actions: the YAML view already shows the map as they left it, while the
    // table shows the entries copied above and catches up on the next frame.
    if (state.yaml) yaml(ui, *map, label);
    else table(ui, page, *map, entries, checks, state);
}

}  // namespace mqtt_ui::topic_maps
