/*
 * Runs the map page from the file in the store to the saved result. In each frame `show_map_page`
 * takes over a newer file, collects a file dialog's answer, refreshes the checks, draws the header
 * and carries out the clicked tool, then draws the table, the JSON or the diff. The page's working
 * copy is in `doc`, its caches and open questions in the `MapPageMemory` behind it. Nearly
 * everything cached is keyed by `doc.changes`, so code that alters `doc.map` must raise that
 * count. Saving ends in a callback, which makes the written map the new base.
 */
#include <mb_ui/map_editor/page.hpp>

#include <mb_ui/views/file_paths.hpp>
#include <mb_ui/map_editor/csv.hpp>
#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/map_editor/page_memory.hpp>
#include <mb_ui/map_editor/row_actions.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/page_metrics.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_engine/commands.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/tooltip_text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/wide_scroll_area.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <algorithm>
#include <array>

namespace mb_ui::map_editor {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::Ui;
using tessel_ui::widgets::ButtonKind;
using tessel_ui::widgets::ButtonSpec;

constexpr float header_height = 36;
constexpr float diff_row_height = 20;
const plugin::files::FileFilter csv_filter{"CSV", {"csv"}};


std::string shown_path(const plugin::ViewCtx& view, const plugin::MapEditorState& doc) {
    return views::tilde_path(view.store().maps_dir / doc.file);
}

// Recomputes the checks when the edit count or the notation has moved, else returns the stored
// lines. The reference points into `memory`, where `show_map_page` also reads the lines directly
// after this call.
const std::vector<MapCheckLine>& checks_of(MapPageMemory& memory, const plugin::MapEditorState& doc, mb_core::Notation notation) {
    const ChecksKey key{doc.changes, notation};
    if (doc.map && !memory.checks.fresh(key)) {
        memory.checks.value = map_checks(*doc.map, notation);
        memory.checks.key = key;
    }
    // Without a map the stored result is dropped, so that the checks of a former map are not
    // shown.
    if (!doc.map) memory.checks = {};
    return memory.checks.value;
}


// Whether the map file on disk still holds `version`: false once something outside (a git pull,
// another editor) has changed or removed it, which the maps table learns only on a rescan. The two
// are compared in their written form, as a saved map does not always read back field for field
// (a divisor of 1 reads back as a factor of 1).
bool file_holds(const std::filesystem::path& path, const mb_core::Map& version) {
    const auto on_disk = store::read_map_file(path);
    // A file that is gone or cannot be read counts as changed, which makes `save_map` ask before
    // writing.
    if (!on_disk) return false;
    const auto disk_form = on_disk->to_json();
    const auto version_form = version.to_json();
    // If either side cannot be written as JSON the answer is false too: equality has to be shown,
    // not assumed.
    return disk_form && version_form && *disk_form == *version_form;
}

// Opens the dialog and returns at once; `poll_dialog` collects the answer in a later frame. The
// kind is stored beside the handle because the answer alone does not tell an import from an
// export.
void start_dialog(const plugin::ViewCtx& view, plugin::MapEditorState& doc, MapDialogKind kind) {
    auto& memory = memory_of(doc);
    memory.dialog_kind = kind;
    memory.dialog = kind == MapDialogKind::Export
                        ? plugin::files::spawn_save_dialog(view.file_host(), "Export map as CSV", csv_name_of_map(doc.file),
                                                           csv_filter)
                        : plugin::files::spawn_open_dialog(view.file_host(), "Import CSV into the map", csv_filter);
}

// Called once per frame. While the dialog is pending it changes nothing; after that it drops the
// handle and hands the chosen path to the import or the export.
void poll_dialog(plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    if (!memory.dialog) return;
    const auto polled = plugin::files::poll_dialog(*memory.dialog);
    if (std::holds_alternative<plugin::files::Pending>(polled)) return;
    // Dropping the handle enables Import and Export again. `polled` is an object of its own, so
    // the answer can still be read below.
    memory.dialog.reset();
    std::optional<std::filesystem::path> path;
    bool fixed = false;
    if (const auto* picked = std::get_if<plugin::files::Picked>(&polled)) path = picked->path;
    // When the dialog itself failed, a CSV named after the map in the maps folder is used instead,
    // and `fixed` tells the import or export that the user did not pick this path.
    if (std::holds_alternative<plugin::files::Failed>(polled)) {
        path = view.store().maps_dir / csv_name_of_map(doc.file);
        fixed = true;
    }
    // No path is left when the dialog ended with neither a choice nor a failure; then nothing is
    // imported or exported.
    if (!path) return;
    if (memory.dialog_kind == MapDialogKind::Import)
        import_map_csv(view.store().maps_dir, view.sink.toast_slot(), doc, *path, fixed);
    else
        export_map_csv(view.sink.toast_slot(), doc, *path, fixed);
}

// The header's buttons, in their order from the left.
enum class Tool : std::uint8_t { Add, Import, Export, Revert, Save };
struct ToolSpec {
    Tool tool;
    std::string_view glyph;
    std::string_view label;
    ButtonKind kind;
};
// Must stand in the order of `Tool`, because the "More" menu finds its entries by using the enum
// value as an index.
constexpr std::array<ToolSpec, 5> tools_row{{
    {Tool::Add, icons::plus, "Add register", ButtonKind::Quiet},
    {Tool::Import, icons::file_input, "Import CSV", ButtonKind::Quiet},
    {Tool::Export, icons::download, "Export CSV", ButtonKind::Quiet},
    {Tool::Revert, icons::undo_2, "Revert", ButtonKind::Quiet},
    {Tool::Save, icons::save, "Save", ButtonKind::Default},
}};

// Import and Export wait for an open file dialog, so a second one cannot replace its handle. Add
// is available at any time.
bool tool_enabled(Tool tool, const plugin::MapEditorState& doc, const MapPageMemory& memory) {
    switch (tool) {
        case Tool::Import:
        case Tool::Export: return !memory.dialog;
        case Tool::Revert:
        // An open cell with text not yet committed does not set `unsaved`, so it does not enable
        // these two by itself; Ctrl+S commits such a cell first.
        case Tool::Save: return doc.unsaved;
        default: return true;
    }
}

// Draws the header and returns the tool clicked, if there was one, without running it. The caller
// acts once the header, the checks and the confirmation strip are drawn.
std::optional<Tool> header_row(Ui& ui, const plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    std::optional<Tool> clicked;
    const tessel_ui::Rect row(ui.cursor(), {ui.cursor().x + ui.available_width(), ui.cursor().y + header_height});
    // Moves the layout past the row first; the two children below are then placed over it by their
    // rectangle.
    ui.advance({row.width(), header_height});
    // Two layers over the same row: the actions laid out from the right edge, then the switcher, the
    // path and the marker from the left in the room the actions leave.
    // Fitting: labels while everything fits, then glyphs only, then Import and Export move into "More".
    const std::array<tessel_ui::widgets::seg::Segment<plugin::MapPage>, 3> views{{
        {"Table", std::string(icons::table), {}, {}, plugin::MapPage::Table},
        {"JSON", std::string(icons::file_json), {}, {}, plugin::MapPage::Json},
        {"Diff", std::string(icons::file_diff), {}, {}, plugin::MapPage::Differences},
    }};
    float switcher = 0;
    for (const auto& v : views)
        switcher += tessel_ui::widgets::seg::chip_layout(ui.fonts(), v, ui.colours().text, ui.colours().text_muted).width + 2;
    // The least the left side needs: the view switcher plus 118 pixels for gaps, some of the path
    // and the marker.
    const float left = switcher + 4 + 12 + 80 + 22;
    const float room_for_all = row.width() - 18;
    float labelled = 0;
    for (const auto& t : tools_row) labelled += tessel_ui::widgets::button_width(ui, {.icon = t.glyph, .label = t.label}) + 4;
    // With a switcher of 200 the left side takes 318. If the labelled buttons take 520, the sum of
    // 838 fits a row of 856 or more; a narrower one shows glyphs.
    const bool icons_only = left + labelled > room_for_all;
    // Five glyph buttons of 28 with four gaps of 4 take 156. With the same left side of 318 that
    // makes 474, so Import and Export move into the menu when the row is narrower than 492.
    const bool more_menu = icons_only && left + 5 * 28 + 4 * 4 > room_for_all;

    // Adds up the width used from the right edge, starting with the margin of 8. The left layer
    // subtracts it to size the path, so the actions have to be laid out first.
    float buttons = 8;
    ui.child(row, ui.make_id("map-header-actions"), [&](Ui& bar) {
        bar.add_space((header_height - 28) / 2);
        bar.right_to_left([&](Ui& right) {
            right.set_spacing({4, 0});
            right.add_space(8);
            // In a right-to-left layout the first item lands furthest right, so the menu button
            // ends up at the outer edge.
            if (more_menu) {
                const auto more = tessel_ui::widgets::icon_button(right, icons::more_horizontal, "More", 28);
                // The button's 28 pixels and the gap of 4.
                buttons += 32;
                tessel_ui::popup::menu_below(right, more, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(right.colours()),
                                             [&](Ui& menu) {
                                                 for (const Tool tool : {Tool::Import, Tool::Export}) {
                                                     const auto& t = tools_row[std::size_t(tool)];
                                                     const bool enabled = tool_enabled(tool, doc, memory);
                                                     // `enabled` is tested again on the result, so
                                                     // choosing a greyed-out entry does not start its
                                                     // tool.
                                                     if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(
                                                             menu, t.glyph, t.label, std::nullopt, false, enabled, 0)) && enabled)
                                                         clicked = tool;
                                                 }
                                             }, tessel_ui::Anchor::End);
            }
            // Walks the tools backwards because the layout fills from the right; on screen they
            // read in the order of `tools_row`.
            for (auto it = tools_row.rbegin(); it != tools_row.rend(); ++it) {
                if (more_menu && (it->tool == Tool::Import || it->tool == Tool::Export)) continue;
                ButtonSpec spec{.icon = it->glyph, .label = it->label, .kind = it->kind,
                                .enabled = tool_enabled(it->tool, doc, memory), .icon_only = icons_only};
                buttons += tessel_ui::widgets::button_width(right, spec) + 4;
                if (tessel_ui::widgets::button(right, spec).clicked_or_activated()) clicked = it->tool;
            }
        });
    });
    ui.child(row, ui.make_id("map-header-views"), [&](Ui& bar) {
        bar.add_space((header_height - 28) / 2);
        bar.horizontal([&](Ui& line) {
            line.set_spacing({4, 0});
            line.add_space(10);
            {
                const tessel_ui::IdScope scope(doc.file);
                tessel_ui::widgets::seg::show<plugin::MapPage>(line, views, doc.page);
            }
            // Takes off the buttons and another 30 pixels, which leave room for the unsaved marker
            // and its gaps.
            const float room = line.available_width() - buttons - 30;
            // Below 40 pixels too little of the path would be readable, so it is left out. Where
            // it is merely cut short, the tooltip gives it in full.
            if (room >= 40) {
                const std::string path = shown_path(view, doc);
                line.add_space(8);
                tessel_ui::TextJob job = tessel_ui::TextJob::simple(path, FontId::proportional(11), line.colours().text_muted);
                job.wrap.max_width = room;
                job.wrap.max_rows = 1;
                job.wrap.break_anywhere = true;
                const auto galley = line.fonts().layout(job);
                auto r = line.allocate({galley->size.x, galley->size.y}, tessel_ui::Sense::Hover, "map-path");
                line.painter().galley(r.rect.min, *galley, line.colours().text_muted);
                if (r.hovered) tessel_ui::tooltip_text(path);
            }
            if (doc.unsaved) {
                auto r = line.allocate({10, 10}, tessel_ui::Sense::Hover, "map-unsaved");
                line.painter().circle_filled(r.rect.centre(), 3.5f, line.colours().warn);
                if (r.hovered) tessel_ui::tooltip_text("Unsaved edits");
            }
        });
    });
    return clicked;
}

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// missing here; the return after it serves values outside the enum.
tessel_ui::Colour kind_colour(const tessel_ui::theme::Colours& c, CheckKind kind) {
    switch (kind) {
        case CheckKind::Passed: return c.good;
        case CheckKind::Info: return c.link;
        case CheckKind::Warning: return c.warn;
        case CheckKind::Error: return c.bad;
    }
    return c.text;
}

std::string_view kind_glyph(CheckKind kind) {
    switch (kind) {
        case CheckKind::Passed: return icons::check;
        case CheckKind::Info: return icons::info;
        case CheckKind::Warning: return icons::alert_triangle;
        case CheckKind::Error: return icons::x_circle;
    }
    return icons::info;
}

// One line per check inside a rounded frame; nothing for an empty list.
void check_list(Ui& ui, const std::vector<MapCheckLine>& lines) {
    if (lines.empty()) return;
    const auto& c = ui.colours();
    constexpr float line_height = 18;
    const float width = ui.available_width() - 20;
    // Three lines give 14 + 54 = 68 for the frame, with 7 pixels above and below the text. The
    // layout moves on by 76, which leaves 4 outside the frame on both sides.
    const float height = 14 + line_height * float(lines.size());
    const tessel_ui::Rect frame({ui.cursor().x + 10, ui.cursor().y + 4}, {ui.cursor().x + 10 + width, ui.cursor().y + 4 + height});
    ui.advance({ui.available_width(), height + 8});
    const auto painter = ui.painter();
    painter.rect_stroke(frame, 6, {1, c.border});
    float y = frame.min.y + 7;
    for (const auto& line : lines) {
        const CheckKind kind = check_kind(line);
        painter.glyph({frame.min.x + 19, y + line_height / 2}, FontId{12, tessel_ui::FontFamily::Icons}, kind_glyph(kind),
                      kind_colour(c, kind));
        tessel_ui::TextJob job = tessel_ui::TextJob::simple(line.text, FontId::proportional(12),
                                                            kind == CheckKind::Passed ? c.text_secondary : c.text);
        // The text starts 32 pixels inside the frame and stops 12 before its right edge, hence 44.
        job.wrap.max_width = std::max(0.0f, width - 44);
        job.wrap.max_rows = 1;
        job.wrap.break_anywhere = true;
        const auto galley = painter.fonts().layout(job);
        painter.galley({frame.min.x + 32, y + (line_height - galley->size.y) / 2}, *galley, c.text);
        y += line_height;
    }
}

// "This map fails its checks": the strip that stands between Save and the file.
void save_confirmation(Ui& ui, plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    if (!memory.confirm_save) return;
    // The question holds for the revision it was asked about. After a further edit, or once
    // nothing is unsaved, its reasons may be out of date, so the strip closes and Save has to be
    // pressed again.
    if (memory.confirm_revision != doc.changes || !doc.unsaved) {
        memory.confirm_save.reset();
        return;
    }
    std::string detail;
    for (const auto& reason : *memory.confirm_save) detail += (detail.empty() ? "" : " ") + reason;
    static constexpr std::array<views::NoticeButton, 2> buttons{{{std::nullopt, "Save anyway", true}, {std::nullopt, "Keep editing", false}}};
    const auto clicked = views::notice_strip(ui, views::Tone::Warning, "Save this map as it is?", detail, buttons);
    // The result is the index of the button in `buttons`, so reordering that array would swap the
    // answers. Passing true skips the checks that led to the question.
    if (clicked == 0u) save_map(view, doc, true);
    if (clicked == 1u) memory.confirm_save.reset();
}

// Shows the working copy as it would be written, unsaved edits included. Text and spans are
// rebuilt when `changes` moves; the layout is made in each frame.
void json_view(Ui& ui, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    if (!doc.map) return;
    if (!memory.json.fresh(doc.changes)) {
        auto text = doc.map->to_json();
        // If the map cannot be written as JSON, the reason is shown in place of the text.
        memory.json.value.text = text ? std::move(*text) : text.error();
        // The spans are offsets into the stored text, so the two must be replaced together; old
        // spans over a new text would cut it in the wrong places.
        memory.json.value.spans = json_spans(memory.json.value.text);
        memory.json.key = doc.changes;
    }
    const auto& c = ui.colours();
    auto colour = [&](JsonToken t) {
        switch (t) {
            case JsonToken::Key: return c.code_key;
            case JsonToken::String: return c.code_string;
            case JsonToken::Number: return c.code_number;
            case JsonToken::Word: return c.code_keyword;
            default: return c.text_secondary;
        }
    };
    // Long register lines stay whole: the area scrolls sideways as well as down.
    const tessel_ui::IdScope scope(doc.file);
    const tessel_ui::Rect place = tessel_ui::Rect::from_min_size(ui.cursor(), {ui.available_width(), ui.available_height()});
    tessel_ui::widgets::wide_scroll_area(ui, "map-json", place, [&](Ui& area) {
        tessel_ui::TextJob job;
        for (const auto& span : memory.json.value.spans)
            job.append(std::string_view(memory.json.value.text).substr(span.begin, span.end - span.begin), 0,
                       tessel_ui::TextFormat::simple(FontId::monospace(12.5f), colour(span.token)));
        const auto galley = area.fonts().layout(job);
        // Reserves a margin of 12 at the sides and 8 above and below, which the drawing position
        // then uses.
        const ImVec2 at = tessel_ui::widgets::reserve_content({galley->size.x + 24, galley->size.y + 16});
        area.painter().galley({at.x + 12, at.y + 8}, *galley, c.text);
    });
}

void diff_counts(Ui& ui, std::size_t removed, std::size_t added) {
    const auto& c = ui.colours();
    ui.right_to_left([&](Ui& row) {
        row.set_spacing({6, 0});
        row.add_space(12);
        // The added count comes first because the row fills from the right; on screen the removed
        // count stands before it.
        for (const auto& [text, colour] : {std::pair{fmt::format("+{}", added), c.good}, std::pair{fmt::format("\u2212{}", removed), c.bad}}) {
            const auto galley = row.fonts().layout(tessel_ui::TextJob::simple(text, FontId::proportional(12), colour));
            auto r = row.allocate(galley->size, tessel_ui::Sense::Hover);
            row.painter().galley(r.rect.min, *galley, colour);
        }
    });
}

}  // namespace

// Draws the lines that fall within the clip rectangle and reserves the height of all of them.
// `row_height` is the distance from one line to the next, so it includes the item spacing.
void diff_rows(Ui& ui, float row_height, const std::vector<DiffLine>& lines) {
    const auto& c = ui.colours();
    // The cursor stands at the top of the first line, so these are the edges of the visible part
    // measured in the list's own coordinates.
    const float top = ui.clip_rect().min.y - ui.cursor().y;
    const float bottom = ui.clip_rect().max.y - ui.cursor().y;
    const std::size_t count = lines.size();
    // There is no gap after the last line: 10 lines at a step of 24 with a spacing of 4 take 236.
    // The lower bound serves the empty list.
    const float content = std::max(0.0f, float(count) * row_height - ui.spacing().y);
    std::size_t first = std::size_t(std::max(0.0f, std::floor(top / row_height)));
    std::size_t end = std::size_t(std::max(0.0f, std::ceil(bottom / row_height))) + 1;
    if (end > count) {
        const std::size_t over = end - count;
        end = count;
        first = first > over ? first - over : 0;
    }
    const ImVec2 origin = ui.cursor();
    ui.advance({ui.available_width(), content});
    const auto painter = ui.painter();
    for (std::size_t i = first; i < end; ++i) {
        const auto& line = lines[i];
        // The tinted bar is 20 high whatever the step is, so the spacing shows as a gap between
        // lines.
        const tessel_ui::Rect r({origin.x, origin.y + float(i) * row_height}, {origin.x + ui.max_rect().width(), origin.y + float(i) * row_height + 20});
        const tessel_ui::Colour tint = line.sign == '+' ? c.good : c.bad;
        painter.rect_filled(r, 0, tint.multiply(0.12f));
        const float cy = r.centre().y;
        const auto marker = painter.fonts().layout(tessel_ui::TextJob::simple(std::string(1, line.sign), FontId::monospace(12.5f), tint));
        painter.galley({r.min.x + 14, cy - marker->size.y / 2}, *marker, tint);
        const auto text = painter.fonts().layout(tessel_ui::TextJob::simple(line.text, FontId::monospace(12.5f), c.text));
        painter.galley({r.min.x + 34, cy - text->size.y / 2}, *text, c.text);
    }
}

namespace {

// Compares the working copy with the last commit or with the file version, as `diff_mode` decides,
// and draws the cached result. That result is either a parse error or a list of lines, possibly
// empty.
void diff_view(Ui& ui, const plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    auto& memory = memory_of(doc);
    // The committed text is fetched once and kept, which spares a git call per frame; a completed
    // save clears it so that it is fetched again.
    if (!memory.head_text) memory.head_text = git_show_head(view.store().maps_dir, doc.file);
    const auto& head = *memory.head_text;
    const DiffMode mode = diff_mode(head, doc.unsaved);
    // The mode is part of the key because it can change while the edit count stays, and the two
    // modes compare with different texts.
    const DiffKey key{doc.changes, mode};
    if (doc.map && !memory.diff.fresh(key)) {
        memory.diff.value = compare(mode, head, doc.file_version.get(), *doc.map, view.notation());
        memory.diff.key = key;
    }
    if (!doc.map) return;
    std::visit(hvx_core::overloaded{
                   [&](const std::string& error) {
                       ui.add_space(8);
                       views::icon_note(ui, {views::Tone::Error, ui.colours().bad, "HEAD version does not parse:", error});
                   },
                   [&](const std::vector<DiffLine>& lines) {
                       if (lines.empty()) {
                           if (head)
                               views::empty_notice(ui, icons::git_commit, "No changes since HEAD",
                                            fmt::format("{} is the same as its last commit.", doc.file));
                           else
                               views::empty_notice(ui, icons::git_commit, "No changes",
                                            fmt::format("{} has no unsaved edits and no committed version to compare with.", doc.file));
                           return;
                       }
                       // The added count is taken as the rest of the lines, so this relies on each
                       // line being either a removal or an addition.
                       const std::size_t removed = std::size_t(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.sign == '-'; }));
                       const tessel_ui::Rect row = tessel_ui::Rect::from_min_size(ui.cursor(), {ui.available_width(), views::header_height});
                       ui.advance({row.width(), views::header_height});
                       ui.child(row, ui.make_id("map-diff-head"), [&](Ui& bar) {
                           const std::string title = fmt::format("{} -- {}", mode == DiffMode::Head ? "git diff HEAD" : "unsaved edits", doc.file);
                           tessel_ui::TextJob job = tessel_ui::TextJob::simple(title, FontId::proportional(12), bar.colours().text_secondary);
                           // Keeps 80 pixels at the right for the two counts.
                           job.wrap.max_width = std::max(0.0f, row.width() - 80);
                           job.wrap.max_rows = 1;
                           const auto galley = bar.fonts().layout(job);
                           bar.painter().galley({row.min.x + views::header_start, row.centre().y - galley->size.y / 2}, *galley,
                                                bar.colours().text_secondary);
                           bar.ctx().record("map-diff-title", tessel_ui::Response{.rect = row});
                           diff_counts(bar, removed, lines.size() - removed);
                       });
                       const tessel_ui::IdScope scope(doc.file);
                       tessel_ui::widgets::scroll_area(ui, "map-diff", [&](Ui& area) {
                           // Adds the spacing to the line height because `diff_rows` expects the
                           // full step and takes one spacing off the total.
                           diff_rows(area, diff_row_height + area.spacing().y, lines);
                       });
                   },
               },
               memory.diff.value);
}

}  // namespace

// Creates the page's memory on first use, so callers need no test for null. The reference holds as
// long as `doc` keeps this object.
MapPageMemory& memory_of(plugin::MapEditorState& doc) {
    if (!doc.memory) doc.memory = std::make_shared<MapPageMemory>();
    return *doc.memory;
}

// Brings the working copy in line with the store and returns whether there is a map to show. It
// has to run before the page uses `doc.map`.
bool follow_file(const plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    const auto& maps = view.store().maps;
    const auto entry = maps.find(doc.file);
    if (entry == maps.end()) return false;
    const auto* parsed = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second);
    // A file that no longer parses does not take away a map already open; the page goes on with
    // its copy. Only a page that has no map yet reports failure.
    if (!parsed) return doc.map.has_value();
    // Versions are told apart by pointer, so a newly parsed map counts as new even if its content
    // is equal. A copy with unsaved edits is left alone, and the difference comes up again when it
    // is saved.
    if (!doc.map || (!doc.unsaved && doc.file_version != *parsed)) {
        doc.map = **parsed;
        doc.file_version = *parsed;
        // The map was replaced as a whole, so whatever is cached under the old count must be
        // rebuilt.
        ++doc.changes;
        // Row numbers of the map that was there: they may name other registers in this one.
        doc.pending_edit.reset();
        doc.selected.reset();
    }
    return true;
}

namespace {

// The map just written becomes the page's base; the page is clean again unless it was edited while
// the write ran (`changes` is its count when the save was asked for).
void take_saved_base(const std::map<std::string, store::MapEntry>& maps, plugin::MapEditorState& doc, std::uint64_t changes) {
    const auto entry = maps.find(doc.file);
    const auto* held = entry == maps.end() ? nullptr : std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second);
    // Set before the test for later edits: even a page edited during the write now has the written
    // map as its base, and Revert goes back to that. It also keeps `follow_file` from loading the
    // same version again and dropping the selection.
    doc.file_version = held ? *held : nullptr;
    // With edits made since, say the count at 7 when the save began and at 9 now, those edits are
    // not in the file and the page stays unsaved.
    if (doc.changes != changes) return;
    doc.unsaved = false;
    memory_of(doc).head_text.reset();
    // The map is the same but its base is not, so the cached diff must not be used any longer.
    ++doc.changes;
}

}  // namespace

// Works in two rounds. Unconfirmed, it gathers reasons to hesitate and, if there are some, stores
// them and writes nothing; `save_confirmation` shows them and calls again with `confirmed` set.
// Without reasons the first call saves directly.
void save_map(plugin::ViewCtx& view, plugin::MapEditorState& doc, bool confirmed) {
    if (!doc.unsaved || !doc.map) return;
    auto& memory = memory_of(doc);
    if (!confirmed) {
        std::vector<std::string> reasons;
        const auto& lines = checks_of(memory, doc, view.notation());
        const auto errors = std::count_if(lines.begin(), lines.end(), [](const auto& l) { return check_kind(l) == CheckKind::Error; });
        // Only errors hold up a save; warnings and notes stay in the list above the page.
        if (errors > 0)
            reasons.push_back(fmt::format("The map fails {} check{}; connections using it would read it as it is.", errors,
                                          errors == 1 ? "" : "s"));
        // A map without a known file version has nothing to compare with, so this question is left
        // out.
        if (doc.file_version && !file_holds(view.store().maps_dir / doc.file, *doc.file_version))
            reasons.push_back("The file changed on disk since this copy was taken; saving replaces that version.");
        if (!reasons.empty()) {
            memory.confirm_save = std::move(reasons);
            // Ties the question to the present edits, so that the next one withdraws it.
            memory.confirm_revision = doc.changes;
            return;
        }
    }
    memory.confirm_save.reset();
    // The callback keeps the file name, the edit count and the path by value and holds no
    // reference to `doc`, because the page may be edited or closed before the write ends.
    auto saved_to = [file = doc.file, changes = doc.changes, shown = shown_path(view, doc)](const hvx_core::Status& saved,
                                                                                         plugin::ViewCtx& view) {
        // On failure neither the base nor the unsaved flag is touched, so the edits stay and Save
        // can be tried again.
        if (!saved) return view.sink.toast("Could not save the map", saved.error(), icons::x_circle);
        // Looks the page up again by file; null means it is closed, and then just the reload and
        // the messages remain to be done.
        if (auto* open = view.sink.map_page(file)) take_saved_base(view.store().maps, *open, changes);
        // The engine reloads the file for every connection and simulator that uses it.
        view.sink.send(mb_engine::engine::Command{mb_engine::engine::Command::ReloadMap{file}});
        view.sink.mark_status_stale();
        view.sink.toast("Map saved", fmt::format("{} \u00B7 commit when ready", shown), icons::save);
    };
    view.sink.save_map(doc.file, *doc.map, std::move(saved_to));
}

void revert_map(plugin::ViewSink& sink, plugin::MapEditorState& doc) {
    if (!doc.unsaved) return;
    // Goes back to the version the copy was taken from, without reading the disk. If there is none
    // the map is dropped, and `follow_file` takes it from the store in a later frame; until then
    // the three views cope with a missing map.
    if (doc.file_version) doc.map = *doc.file_version;
    else doc.map.reset();
    doc.unsaved = false;
    // The count goes up on a revert as well. Setting it back to an earlier number could make a
    // cache from that time look fresh.
    ++doc.changes;
    // The open cell's row number belongs to the edited list and may name another register in the
    // restored one.
    doc.pending_edit.reset();
    memory_of(doc).confirm_save.reset();
    sink.toast("Edits reverted", doc.file, icons::undo_2);
}

// The page's entry point, called per frame. The steps build on one another: the map must be
// current before the checks, the checks before the list and the header, and the tool's action
// before the view, which then draws its result.
void show_map_page(Ui& ui, plugin::ViewCtx& view, plugin::MapEditorState& doc) {
    const auto& maps = view.store().maps;
    const auto entry = maps.find(doc.file);
    // Tested before `follow_file`, which also returns false for a missing file, so that a deleted
    // file and one that does not parse get different messages.
    if (entry == maps.end()) {
        views::empty_notice(ui, icons::file_json, "Map file not found", fmt::format("{} is not in the maps folder any more.", doc.file));
        return;
    }
    if (!follow_file(view, doc)) {
        const auto* error = entry == maps.end() ? nullptr : std::get_if<std::string>(&entry->second);
        ui.add_space(8);
        views::icon_note(ui, {views::Tone::Error, ui.colours().bad, "The file does not parse:", error && !error->empty() ? *error : "unknown error"});
        views::empty_notice(ui, icons::file_json, "Fix the JSON on disk",
                     "The map opens here once it parses; the folder is re-read when you come back.");
        return;
    }
    // A file dialog's answer is taken before the page draws, so this frame shows it (the tools back,
    // an imported map).
    poll_dialog(view, doc);
    auto& memory = memory_of(doc);
    // Called to refresh `memory.checks`; the returned reference is not needed, as `check_list`
    // reads the stored lines.
    checks_of(memory, doc, view.notation());

    auto& keys = ui.ctx().keys();
    // A dialog over the page has Ctrl+S to itself.
    const bool save_key = !ui.ctx().modal_up() && keys.consume(tessel_ui::mods::ctrl, tessel_ui::Key::S);
    const auto clicked = header_row(ui, view, doc);
    check_list(ui, memory.checks.value);
    save_confirmation(ui, view, doc);

    if (clicked == Tool::Add) {
        // Switches to the table first, so that the new register is in sight when Add was clicked
        // in the JSON or the diff view.
        doc.page = plugin::MapPage::Table;
        register_action(view.sink.toast_slot(), doc, RowAction::Add, std::nullopt);
    }
    // Ctrl+S reaches the page while a cell's field holds the keyboard: its text is committed first.
    if (clicked == Tool::Save || (save_key && commit_open_edit(view.sink.toast_slot(), doc, view.notation())))
        save_map(view, doc, false);
    // A click on Save in this frame excludes this one, as `clicked` holds a single tool.
    if (clicked == Tool::Revert) revert_map(view.sink, doc);
    if (clicked == Tool::Export) start_dialog(view, doc, MapDialogKind::Export);
    if (clicked == Tool::Import) start_dialog(view, doc, MapDialogKind::Import);

    // Drawn last and from `doc.page` as it is now, so a switch made by the header or by Add takes
    // effect in this frame.
    if (doc.page == plugin::MapPage::Json) json_view(ui, doc);
    else if (doc.page == plugin::MapPage::Differences) diff_view(ui, view, doc);
    else editor(ui, view, doc);
}

}  // namespace mb_ui::map_editor
