// Renders both themes' colour tables, the font families, every icon the program draws, the popup
// frames and the segmented controls and toasts into a PNG through the real window runner (under Xvfb
// with Mesa), so the look can be checked by eye; then the widgets and the command palette in both
// themes into two more PNGs beside it (<output>-widgets.png, <output>-palette.png). Fails when an icon
// has no glyph or when the colours read back from the framebuffer are not the table's.
//   tessel_ui_look <output.png>
#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/chrome/welcome.hpp>
#include <tessel_ui/chrome/statusbar.hpp>
#include <tessel_ui/chrome/tabs.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/runner.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/toast.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/docview.hpp>
#include <tessel_ui/widgets/metrics.hpp>
#include <tessel_ui/widgets/timeline.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/palette.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <imgui_internal.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include <array>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace theme = tessel_ui::theme;

// Pairs a colour's name with a pointer to its member, so that one table can be read against either
// theme with c.*field, both when painting and when checking the framebuffer.
struct Swatch {
    const char* name;
    Colour theme::Colours::*field;
};
// The position in this table decides the cell on the sheet. There are 34 entries, which at eight
// to a row fill five rows, the last with two. paint_theme leaves room for exactly five rows, so
// more than 40 entries would run into the font samples.
const Swatch swatches[] = {
    {"panel", &theme::Colours::panel}, {"surface", &theme::Colours::surface}, {"popup", &theme::Colours::popup},
    {"sunken", &theme::Colours::sunken}, {"border", &theme::Colours::border}, {"divider", &theme::Colours::divider},
    {"hover", &theme::Colours::hover}, {"faint", &theme::Colours::faint}, {"selection", &theme::Colours::selection},
    {"selection_soft", &theme::Colours::selection_soft}, {"field", &theme::Colours::field},
    {"field_border", &theme::Colours::field_border}, {"text", &theme::Colours::text},
    {"text_secondary", &theme::Colours::text_secondary}, {"text_muted", &theme::Colours::text_muted},
    {"accent", &theme::Colours::accent}, {"accent_hover", &theme::Colours::accent_hover},
    {"link", &theme::Colours::link}, {"on_accent", &theme::Colours::on_accent}, {"good", &theme::Colours::good},
    {"warn", &theme::Colours::warn}, {"bad", &theme::Colours::bad}, {"code_key", &theme::Colours::code_key},
    {"code_string", &theme::Colours::code_string}, {"code_number", &theme::Colours::code_number},
    {"code_keyword", &theme::Colours::code_keyword}, {"code_function", &theme::Colours::code_function},
    {"code_punctuation", &theme::Colours::code_punctuation}, {"code_comment", &theme::Colours::code_comment},
    {"series_1", &theme::Colours::series_1}, {"series_2", &theme::Colours::series_2},
    {"series_3", &theme::Colours::series_3}, {"series_4", &theme::Colours::series_4},
    {"overlay", &theme::Colours::overlay},
};

constexpr float half_width = 760;
constexpr float theme_sheet_height = 760;  // the colour tables, fonts, icons and popup frames
// A step is the swatch plus its gap: 92 - 84 leaves 8 between columns, and 52 - 34 leaves 18 under
// a swatch for its name. Eight columns end at 16 + 7 * 92 + 84 = 744, inside the half width of
// 760.
constexpr float swatch_w = 84, swatch_h = 34, swatch_step_x = 92, swatch_step_y = 52;
constexpr int columns = 8;

// Turns a table index into a cell, row by row. Index 10 with left 0 is column 2 of row 1, so it
// starts at x = 16 + 2 * 92 = 200 and y = 44 + 52 = 96. The painting and the read-back both call
// this, which keeps the checked point on the painted swatch.
Rect swatch_rect(int index, float left) {
    const float x = left + 16 + float(index % columns) * swatch_step_x;
    const float y = 44 + float(index / columns) * swatch_step_y;
    return Rect::from_min_size({x, y}, {swatch_w, swatch_h});
}

// Draws one theme's half of the first picture straight from the table it is given, without asking
// the context for its theme. A running y stacks the parts: swatches, font lines, icons, popup
// frames. With the present contents the menu frame ends at 726, so it stays above the segmented
// control band at 760.
void paint_theme(const Painter& p, const theme::Colours& c, float left, const char* title) {
    // The fill reaches far below this half's own contents, so whatever is drawn in the bands
    // underneath has to be painted after this call.
    p.rect_filled(Rect({left, 0}, {left + half_width, 1800}), 0, c.panel);
    p.text({left + 16, 12}, theme::semibold(15), c.text, title);
    for (int i = 0; i < int(std::size(swatches)); ++i) {
        const Rect r = swatch_rect(i, left);
        // The one-unit border keeps colours close to the panel visible. It lies on the edge, away
        // from the centre where the read-back samples.
        p.rect(r, 4, c.*swatches[i].field, {1, c.border});
        p.text({r.min.x, r.max.y + 2}, FontId::proportional(10.5f), c.text_muted, swatches[i].name);
    }
    // Skips the five swatch rows: 44 + 5 * 52 + 8 = 312.
    float y = 44 + 5 * swatch_step_y + 8;
    // Goes beyond ASCII on purpose: dashes, arrows, comparison and micro signs and an ellipsis
    // show whether a font covers them. The icons appended next are put through the same text
    // fonts, which tests that icon characters can stand inside ordinary text.
    const std::string sample = "Holding registers 40001–40010 · 12.5 ms → ≤ µs … ";
    const std::string icons_inline = std::string(icons::check) + " " + std::string(icons::plug) + " saved";
    struct Line {
        const char* label;
        FontId font;
        bool italic;
    };
    const Line lines[] = {
        {"proportional 13", FontId::proportional(13), false},
        {"inter-medium 13", theme::medium(13), false},
        {"inter-semibold 13", theme::semibold(13), false},
        {"proportional italic 12", FontId::proportional(12), true},
        {"monospace 12.5", FontId::monospace(12.5f), false},
        {"mono-medium 12.5", theme::mono_medium(12.5f), false},
    };
    for (const Line& line : lines) {
        // One job holds the small label and the sample, so both are laid out on one line although
        // their fonts differ.
        TextJob job;
        job.append(line.label, 0, TextFormat::simple(FontId::proportional(10.5f), c.text_muted));
        TextFormat f = TextFormat::simple(line.font, c.text);
        f.italics = line.italic;
        job.append(sample + icons_inline, 12, f);
        p.galley({left + 16, y}, *p.fonts().layout(job), c.text);
        y += 24;
    }
    // Every icon, in "icons" 16.
    y += 6;
    int n = 0;
    for (char32_t cp : icons::used_code_points) {
        std::string glyph;
        // Encodes the code point as three UTF-8 bytes, which is right for U+0800 to U+FFFF. U+E13A
        // gives 0xEE, 0x84, 0xBA. A code point outside that range would need a different number of
        // bytes, so an icon font that used one would need another branch here.
        glyph += char(0xE0 | (cp >> 12));
        glyph += char(0x80 | ((cp >> 6) & 0x3F));
        glyph += char(0x80 | (cp & 0x3F));
        // Lays the icons out 24 to a row, 29 apart across and 28 down. Icon 25 is column 1 of row
        // 1, so its centre is at left + 57, y + 40.
        const ImVec2 centre(left + 28 + float(n % 24) * 29, y + 12 + float(n / 24) * 28);
        p.glyph(centre, 16, glyph, c.text_secondary);
        ++n;
    }
    // Room for five rows of icons, that is 120. With more, the popup frames below would be drawn
    // over the last rows, and this factor has to grow with them.
    y += 12 + 5 * 28 + 12;
    // The two popup frames with their shadows.
    const chrome::Frame tip = chrome::tooltip_frame(c);
    const Rect tip_rect({left + 40, y}, {left + 230, y + 27.4f});
    tip.paint(p, tip_rect);
    TextJob tip_job;
    tip_job.append("Close tab", 0, TextFormat::simple(FontId::proportional(12), c.text));
    tip_job.append("Ctrl+W", 8, TextFormat::simple(FontId::proportional(12), c.text_muted));
    // The text starts at the frame's own content corner, not at a fixed offset, so a change of the
    // frame's padding shows up in the picture.
    p.galley(tip.content_min(tip_rect), *p.fonts().layout(tip_job), c.text);
    const chrome::Frame menu = chrome::menu_frame(c);
    const Rect menu_rect({left + 300, y}, {left + 520, y + 100});
    menu.paint(p, menu_rect);
    const ImVec2 at = menu.content_min(menu_rect);
    // The menu rows are painted by hand here, since this sheet shows the frame and the colours;
    // widget_sheet draws real menu items. The first row carries the hover fill, and the second
    // sits 28 lower, one row height.
    p.rect_filled(Rect::from_min_size(at, {210, 28}), 6, c.hover);
    p.glyph({at.x + 16, at.y + 14}, 14, icons::refresh_cw, c.text);
    p.text({at.x + 32, at.y + 6}, FontId::proportional(13), c.text, "Reconnect");
    p.text({at.x + 32, at.y + 34}, FontId::proportional(13), c.bad, "Delete connection");
}

// The segmented control and toasts of one theme, in a band `seg_toast_sheet_height` high from `top`
// (the theme is switched while they are drawn, since they take their colours from the context).
constexpr float seg_toast_sheet_height = 280;

// Where the card of the first toast of each half sits, for the read-back check.
Rect seg_toast_card(float left, float top) { return Rect::from_min_size({left + 388, top + 44}, {356, 40}); }

// Draws one theme's band into the window that is current, so it has to be called between that
// window's Begin and End. It sets the context's theme itself and leaves the context dark
// afterwards, whichever half it drew.
void paint_seg_and_toasts(Context& ctx, bool dark, float left, float top) {
    // Comes before the colours are read and the widgets run, since the widgets take theirs from
    // the context. Switched later, the panel and the controls on it could come from different
    // themes.
    ctx.set_dark(dark);
    const theme::Colours& c = ctx.colours();
    const Painter p(ImGui::GetWindowDrawList(), ctx, ctx.screen_rect());
    p.rect_filled(Rect({left, top}, {left + half_width, top + seg_toast_sheet_height}), 0, c.panel);
    p.text({left + 16, top + 12}, theme::semibold(15), c.text,
           dark ? "Dark: segmented control, toasts" : "Light: segmented control, toasts");

    enum class Mode { Table, Chart, Raw, Log, Map };
    using S = widgets::seg::Segment<Mode>;
    // Builds a segment with the optional parts last. Passing {} for the icon or the count leaves
    // it out, which is how a disabled segment without either is written below.
    auto seg = [](std::string label, Mode value, std::optional<std::string> icon = std::nullopt,
                  std::optional<std::string> count = std::nullopt, bool enabled = true) {
        S s;
        s.label = std::move(label);
        s.icon = std::move(icon);
        s.count = std::move(count);
        s.value = value;
        s.enabled = enabled;
        return s;
    };
    const std::vector<S> labels{seg("Table", Mode::Table), seg("Chart", Mode::Chart), seg("Raw", Mode::Raw),
                                seg("Log", Mode::Log, {}, {}, false)};
    const std::vector<S> rich{seg("Devices", Mode::Table, std::string(icons::cpu), "12"),
                              seg("Traffic", Mode::Chart, std::string(icons::activity), "340"),
                              seg("Simulator", Mode::Raw, std::string(icons::flask_conical))};
    const std::vector<S> glyphs{seg("", Mode::Table, std::string(icons::list)),
                                seg("", Mode::Chart, std::string(icons::line_chart)),
                                seg("", Mode::Raw, std::string(icons::alert_triangle), "3"),
                                seg("", Mode::Log, std::string(icons::binary), {}, false)};
    Ui root(ctx);
    root.child(Rect({left + 16, top + 44}, {left + 376, top + seg_toast_sheet_height}), [&](Ui& ui) {
        ui.set_spacing({8, 12});
        // No segment in the lists below has the value Map, so the control bound to this variable
        // shows the state with nothing selected. The same glyph segments are then shown again with
        // Chart selected, for comparison.
        Mode table = Mode::Table, chart = Mode::Chart, none = Mode::Map;
        widgets::seg::show(ui, labels, table);
        widgets::seg::show(ui, rich, chart);
        widgets::seg::show(ui, glyphs, none);
        widgets::seg::show(ui, glyphs, chart);
    });

    using widgets::toast::Toast;
    Toast copied;
    copied.title = "Copied to clipboard";
    copied.icon = std::string(icons::check);
    Toast failed;
    failed.title = "Could not save the project";
    failed.body = "Permission denied while writing /srv/plant/line-3/project.yaml. Choose another folder and "
                  "try again; nothing was changed.";
    failed.colour = c.bad;
    failed.icon = std::string(icons::alert_triangle);
    Toast leaving;
    leaving.title = "Recording stopped";
    leaving.body = "12,480 frames in 00:04:12";
    leaving.icon = std::string(icons::pause_circle);
    leaving.colour = c.warn;
    const Rect card = seg_toast_card(left, top);
    // Measures a toast as the real one would be, then moves its rectangle so that the left edge
    // meets the card's and the top lies at y. Only the rectangle is shifted. In the dark half the
    // three toasts start at x = 388 and at y = 804, 858 and 924.
    auto place = [&](const Toast& t, float y) {
        widgets::toast::Geometry g = widgets::toast::measure(ctx, t);
        g.rect = g.rect.translate({card.min.x - g.rect.min.x, y - g.rect.min.y});
        return g;
    };
    widgets::toast::paint(p, c, copied, place(copied, card.min.y), 1);
    widgets::toast::paint(p, c, failed, place(failed, card.min.y + 54), 1);
    // Leaving, just before it is gone: 80 % of its height down, at 20 % opacity.
    widgets::toast::paint(p, c, leaving, place(leaving, card.min.y + 120), float(1 - widgets::toast::ease(0.5)));
    // Put back after the light half too, so code that runs later in the frame does not depend on
    // which half came last.
    ctx.set_dark(true);
}

// --- The widgets sheet: the widgets of tessel_ui::widgets in each theme, then the command palette,
// each theme drawn in a frame of its own and the two pictures put side by side.

using look::Picture;
using look::read_picture;

// The widgets sheet is as wide as half the window, because the pictures of the two themes are
// joined side by side afterwards. The sheets further down take their top from this height, so
// changing it moves them all.
constexpr float sheet_width = 760;
constexpr float sheet_height = 760;

// The values the widgets on the sheet are bound to, chosen to show different states: empty strings
// for fields with nothing typed, notation 1 for the second option, "Hex", and a confirm text that
// is a beginning of the expected "PLC-7". WidgetSheets resets it for each phase, so both themes
// start from the same values.
struct SheetState {
    bool read_only = true;
    bool write = false;
    bool reconnect = true;
    bool keep_alive = false;
    std::size_t notation = 1;
    std::string host;
    std::string address = "192.168.0.10";
    std::string wrong = "70000";
    std::string port = "502";
    std::string filter;
    std::string typed = "PLC-";
};

// A menu as a popup shows it, drawn in place.
void menu_block(Ui& ui, ImVec2 at, float width, const std::function<void(Ui&)>& rows, float height) {
    // The caller gives the outer height; nothing is measured from the rows. It must be the sum of
    // the rows plus 10, because the contents are inset by 5 on each side.
    const chrome::Frame frame = chrome::menu_frame(ui.colours());
    const Rect rect = Rect::from_min_size(at, {width, height});
    frame.paint(ui.painter(), rect);
    ui.child(rect.shrink(5), [&](Ui& menu) {
        // Without spacing the rows stack at exactly their own height, which the callers' sums of
        // 28 per row rely on.
        menu.set_spacing({0, 0});
        rows(menu);
    });
}

// Draws the controls in two columns of 356, from 16 to 372 and from 388 to 744. The window lies at
// the origin without padding, so the rectangles given to the children can be read as positions in
// the picture. It is run again for every frame of a phase, with the same state object.
void widget_sheet(Context& ctx, SheetState& st) {
    using namespace widgets;
    const theme::Colours& c = ctx.colours();
    // The focus ring normally depends on how the focus was reached. Setting the flag in the
    // context's memory makes it show without a key press, and it has to be there before the
    // focused button below is drawn.
    ctx.memory().put(Id::global(chrome::focus_visible_key), true);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({sheet_width, sheet_height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // With NoSavedSettings ImGui neither loads nor stores this window in its ini file, so an
    // earlier run cannot influence the picture.
    ImGui::Begin("widgets-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    root.painter().text({16, 12}, theme::semibold(15), c.text, c.dark ? "Widgets · dark" : "Widgets · light");

    // Left column: buttons, marks, menus and text blocks.
    root.child(Rect({16, 40}, {372, sheet_height - 8}), [&](Ui& ui) {
        ui.set_spacing({8, 6});
        section_header(ui, "Buttons", std::nullopt, true);
        ui.horizontal([&](Ui& row) {
            row.add_space(4);  // room for the focus ring inside the column
            const Response connect = button(row, {.icon = icons::plug, .label = "Connect"});
            // Asked for in every frame, so the focus is on this button when the picture is taken,
            // and the ring around it is part of the look.
            row.request_focus(connect);
            button(row, {.shortcut = "Ctrl+S", .label = "Save", .kind = ButtonKind::Primary});
            button(row, {.label = "Cancel", .kind = ButtonKind::Quiet});
            button(row, {.icon = icons::trash_2, .label = "Delete", .kind = ButtonKind::Danger});
        });
        ui.horizontal([&](Ui& row) {
            button(row, {.icon = icons::refresh_cw, .label = "Refresh", .icon_size = 12, .small = true});
            button(row, {.label = "Live", .small = true, .active = true});
            button(row, {.label = "Disabled", .small = true, .enabled = false});
            button(row, {.icon = icons::more_horizontal, .label = "More", .small = true, .icon_only = true});
            button(row, {.shortcut = "Ctrl+K", .label = "Search", .kind = ButtonKind::Quiet, .small = true});
        });
        ui.horizontal([&](Ui& row) {
            icon_button(row, icons::x, "Close", 20);
            icon_button(row, icons::copy, "Copy", 24);
            icon_button(row, icons::settings, "Settings", 28);
            checkbox(row, st.read_only, "Read only", FontId::proportional(13), 24, false, true);
            checkbox(row, st.write, "Write", FontId::proportional(13), 24, true, true);
            // The checkbox needs a variable to bind to even when it is disabled, as here. A local
            // is enough, since the value is not needed after this row.
            bool off = false;
            checkbox(row, off, "Locked", FontId::proportional(13), 24, false, false);
        });
        ui.horizontal([&](Ui& row) {
            // One block of 70 by 20 is claimed and the three tiles are painted into it by offset.
            // The small tiles are 14 high and start 3 down, so they are centred on the large one:
            // 3 + 14 + 3 = 20.
            const Response tiles = row.allocate({70, 20}, Sense::Hover);
            const Painter p = row.painter();
            letter_tile(p, Rect::from_min_size(tiles.rect.min, {20, 20}), Colour::rgb(0x4fa25a), "MB", 0);
            letter_tile(p, Rect::from_min_size(tiles.rect.min + ImVec2(28, 3), {14, 14}), Colour::rgb(0x3987e5), "UA", 1);
            letter_tile(p, Rect::from_min_size(tiles.rect.min + ImVec2(50, 3), {14, 14}), Colour::rgb(0xd95926), "", 2);
            status_item(row, theme::Tone::Good, "Connected");
            status_item(row, theme::Tone::Warn, "3 stale");
            status_item(row, theme::Tone::Bad, "Timeout");
            status_item(row, theme::Tone::Muted, std::nullopt);
        });
        section_header(ui, "Menus", "rows, captions, select options", false);
        // Remembered because both menus are placed from this same point, the second 230 to the
        // right, which leaves a gap of 8 after the first one's 222.
        const ImVec2 at = ui.cursor();
        menu_block(ui, at, 222, [](Ui& m) {
            caption(m, "Connection");
            menu_item(m, icons::refresh_cw, "Reconnect", "Ctrl+R", false, true, 2);
            menu_item(m, icons::file_json, "Export", std::nullopt, false, true, 2);
            menu_item(m, icons::trash_2, "Delete connection", std::nullopt, true, true, 2);
            menu_item(m, icons::lock, "Locked by the project", std::nullopt, false, false, 2);
        }, 25.95f + 4 * 28 + 10);
        // No caption here, so the height is three rows of 28 plus the 10 of the inset, 94 in all.
        menu_block(ui, at + ImVec2(230, 0), 126, [](Ui& m) {
            menu_item(m, std::nullopt, "Show raw", std::nullopt, false, true, 1);
            menu_item(m, std::nullopt, "Follow", std::nullopt, false, true, 0);
            select_option(m, "Hex", true);
        }, 3 * 28 + 10);
        // The menus were put at explicit rectangles, so the space they cover is claimed here for
        // the header that follows. The width is 222 + 8 + 126 = 356 and the height is that of the
        // taller menu, 25.95 + 112 + 10 = 147.95. If a row is added to the first menu, its height
        // has to change both here and in its call.
        ui.advance({356, 25.95f + 4 * 28 + 10});
        section_header(ui, "Text", std::nullopt, false);
        paragraph(ui, "What does it speak? You can switch later in the dialog.", FontId::proportional(13), c.text);
        muted_note(ui, "Connect to an OPC UA server or an MQTT broker to browse it.");
        ui.vertical([&](Ui& rows) {
            // The rows are meant to touch, as in a list, so the column's spacing is turned off
            // inside this group.
            rows.set_spacing({0, 0});
            value_row(rows, 0, "round_trip", "12.4 ms", c.code_number, "avg");
            value_row(rows, 1, "char_time", "\"1.04 ms\"", c.code_string, std::nullopt);
            value_row(rows, 1, "interval", "500", c.code_number, std::nullopt);
        });
        separator(ui);
        ui.vertical([&](Ui& rows) {
            rows.set_spacing({0, 0});
            choice_row(rows, Colour::rgb(0x4fa25a), "MB", "Boiler house", "Modbus TCP · 10.0.0.7", true);
            choice_row(rows, Colour::rgb(0x3987e5), "UA", "Line 3", "opc.tcp://line3:4840", false);
        });
    });

    // Right column: fields, switches, the confirm box and an empty state.
    root.child(Rect({388, 40}, {sheet_width - 16, sheet_height - 8}), [&](Ui& ui) {
        ui.set_spacing({8, 8});
        section_header(ui, "Fields", std::nullopt, true);
        text_input(ui, st.host, "Host name", false, all_width, false, false);
        text_input(ui, st.address, "Address", true, all_width, false, false);
        text_input(ui, st.wrong, "Unit", true, all_width, false, true);
        labelled_input(ui, "Port", st.port, all_width, true);
        search_box(ui, st.filter, "Filter tags");
        // The selected index in the sheet state counts into this list, so 1 shows "Hex". The list
        // must keep at least two entries for that start value.
        static const std::array<std::string_view, 3> notations{"Decimal", "Hex", "Binary"};
        select(ui, "Notation", notations, st.notation, all_width);
        section_header(ui, "Switches", std::nullopt, false);
        switch_::show(ui, st.reconnect, "Reconnect automatically", "Retries every 5 s after the link drops.");
        switch_::show(ui, st.keep_alive, "Keep alive", "");
        section_header(ui, "Confirm", std::nullopt, false);
        confirm_field(ui, Colour::rgb(0x4fa25a), "MB", "Boiler house", "is a live plant", "PLC-7", st.typed);
        // The empty state gets a box of a fixed height at the cursor, since it places its contents
        // within the area it is given.
        ui.child(Rect::from_min_size(ui.cursor(), {ui.available_width(), 190}), [](Ui& area) {
            empty_state(area, icons::inbox, "No recordings yet", "Start a recording from a connection's menu to keep its traffic.");
        });
    });
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// The tab strip (wide, then narrow with its overflow button) and the status bar (wide, then narrow
// with its items narrowed), in a band below the tree and welcome sheet.
constexpr float chrome_bars_top = sheet_height + 280;
// Holds both pairs of bars: the strips start 8 and 48 below the top and are 36 high, the status
// bars start 90 and 118 below it and are 26 high. The last one ends at 144, within the 150.
constexpr float chrome_bars_height = 150;
constexpr float grid_sheet_height = 280;  // the grids and inspector band below the bars

void chrome_bars_sheet(Context& ctx) {
    namespace tabs = chrome::tabs;
    namespace sb = chrome::statusbar;
    const theme::Colours& c = ctx.colours();
    ImGui::SetNextWindowPos({0, chrome_bars_top});
    ImGui::SetNextWindowSize({sheet_width, chrome_bars_height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("chrome-bars-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    // Fills a tab from the parts that differ between the samples. The badge value is 2 for all of
    // them; the kind decides how it is shown.
    auto tab = [](std::string_view icon, std::string title, std::string subtitle, tabs::BadgeKind badge, tabs::TabDot dot,
                  std::uint32_t colour) {
        tabs::Tab t;
        t.icon = std::string(icon);
        t.title = std::move(title);
        t.subtitle = std::move(subtitle);
        // The id comes from the title alone, so titles in one strip have to differ. Two tabs named
        // alike would share an id.
        t.id = std::hash<std::string>{}(t.title);
        t.badge_kind = badge;
        t.badge_value = 2;
        t.dot = dot;
        t.colour = Colour::rgb(colour);
        return t;
    };
    const std::vector<tabs::Tab> open{
        tab(icons::table, "Holding registers", "Boiler house", tabs::BadgeKind::Filled, tabs::TabDot::None, 0x4fa25a),
        tab(icons::activity, "Pump speed trend", "Line 3", tabs::BadgeKind::Outlined, tabs::TabDot::Warn, 0x3987e5),
        tab(icons::file_text, "Notes", "Workspace", tabs::BadgeKind::None, tabs::TabDot::Secondary, 0x8b6fe0),
    };
    // The same tabs are drawn twice, 728 wide and then 360 wide, so the two strips differ in
    // nothing but the room they have. That makes the effect of the narrow width easy to see.
    for (int row = 0; row < 2; ++row) {
        const float width = row == 0 ? sheet_width - 32 : 360;
        ImGui::PushID(row);  // two strips in one window
        root.child(Rect::from_min_size({16, chrome_bars_top + 8 + row * 40.0f}, {width, 36}), [&](Ui& ui) {
            tabs::TabStrip strip;
            strip.tabs = open;
            strip.active = 1;
            tabs::show(ui, strip);
        });
        ImGui::PopID();
    }
    // The items are filled by index, and their order is the order along the bar. The spacer at
    // index 3 divides them: the status, the notation button and the address come before it, the
    // metric and the clock after it.
    std::vector<sb::StatusItem> items(6);
    items[0].kind = sb::Status{true, true};
    items[0].text = "Connected";
    items[1].kind = sb::Button{};
    items[1].text = "Decimal";
    items[1].icon = std::string(icons::hash);
    items[2].kind = sb::Label{};
    items[2].text = "opc.tcp://line3.plant.example:4840";
    // The one item that is given a shrink setting. It is also the longest text, and the second
    // bar, 360 wide, is there to put it to use.
    items[2].shrink = sb::Shrink{80, 1};
    items[3].kind = sb::Spacer{};
    items[4].kind = sb::Metric{c.series_1, "req/s", true};
    items[4].text = "128";
    items[5].kind = sb::Label{};
    items[5].text = "12:04:31";
    for (int row = 0; row < 2; ++row) {
        const float width = row == 0 ? sheet_width - 32 : 360;
        root.child(Rect::from_min_size({16, chrome_bars_top + 90 + row * 28.0f}, {width, 26}),
                   [&](Ui& ui) { sb::show(ui, items); });
    }
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// Below the tab strip and status bar sheet: a rich grid and a plain grid with a pinned column, and an inspector frame
// with a footer.
void grid_inspector_sheet(Context& ctx) {
    using namespace widgets;
    const theme::Colours& c = ctx.colours();
    // The band starts where the bars end, at 1190, and the next one starts 280 lower at 1470.
    // Positions in this function are offsets from top, so the band can move as a whole.
    constexpr float top = chrome_bars_top + chrome_bars_height;
    constexpr float height = grid_sheet_height;
    ImGui::SetNextWindowPos({0, top});
    ImGui::SetNextWindowSize({sheet_width, height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("grid-inspector-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    root.painter().text({16, top + 6}, theme::semibold(15), c.text, "Grids and inspector");
    static const std::vector<GridColumn> cols = {{"Time", std::nullopt, 90, false, false},
                                                 {"Topic", std::nullopt, 120, false, true},
                                                 {"Size", "bytes", 80, true, false},
                                                 {"", std::nullopt, 80, false, false}};
    // Row numbers index this array directly in both grids. Each grid is given 6 rows to match its
    // six entries, so a change to one has to be made to the other.
    static const char* const topics[] = {"plant/line3/temp", "plant/line3/pressure", "plant/boiler/state",
                                         "plant/boiler/alarm", "site/meter/kwh", "site/meter/voltage"};
    root.child(Rect({16, top + 32}, {436, top + 150}), [&](Ui& ui) {
        // The scroll state gets an id derived from the grid's own, and the plain grid below starts
        // from another name, so the two grids do not share a scroll position.
        const Id id = Id::global("look-rich-grid");
        // The first callback tints a row or returns nothing for no tint: row 3, the alarm topic,
        // gets the error colour at 0.15. The second is called for a cell at a time and picks the
        // kind of cell by column, so this one grid shows four kinds: plain text, icon with text,
        // two-tone text and a button.
        rich_grid::show(ui, id, id.with("scroll"), cols, 6, 1, std::nullopt,
                        [&](std::size_t row) { return row == 3 ? std::optional<Colour>(c.bad.multiply(0.15f)) : std::nullopt; },
                        [&](Ui& body, const rich_grid::CellContext& cell) {
                            switch (cell.column) {
                            case 0: rich_grid::cell_text(cell, ui.fonts(), "12:04:0" + std::to_string(cell.row), FontId::monospace(12), c.text_muted); break;
                            case 1: rich_grid::icon_cell(cell, ui.fonts(), icons::activity, c.accent, topics[cell.row], c.text); break;
                            case 2: rich_grid::two_tone_cell(cell, ui.fonts(), std::to_string(12 * (cell.row + 1)), c.text, " B", c.text_muted, FontId::monospace(12)); break;
                            default: rich_grid::button_cell(body, cell, "Replay", icons::play, cell.row == 1); break;
                            }
                        });
    });
    root.child(Rect({16, top + 158}, {436, height + top - 8}), [&](Ui& ui) {
        const Id id = Id::global("look-plain-grid");
        // The columns add up to 90 + 200 + 220 = 510 while the child is 420 wide, so the grid is
        // wider than its room. This is what gives the pinned column something to do.
        static const std::vector<GridColumn> plain = {{"Address", std::nullopt, 90, false, false},
                                                      {"Name", std::nullopt, 200, false, true},
                                                      {"Value", "raw", 220, true, false}};
        grid::show(ui, id, id.with("scroll"), plain, 6, 2, std::nullopt, true,
                   [&](std::size_t row, std::size_t col, grid::GridCell& cell) {
                       // Appending row + 1 to "4000" gives 40001 to 40006 for the six rows. The
                       // trick holds for one digit; from the tenth row on the number would gain a
                       // place.
                       if (col == 0) cell.text = "4000" + std::to_string(row + 1);
                       else if (col == 1) {
                           cell.text = topics[row];
                           cell.font = 2;
                           // One struck-out name among plain ones, in row 4, to compare the two in
                           // the same picture.
                           cell.strike = row == 4;
                       } else {
                           cell.text = std::to_string(1200 + row * 7);
                           cell.suffix = " 0x04" + std::to_string(row);
                           cell.leading = grid::CellGlyph{std::string(icons::alert_triangle), c.warn};
                       }
                   });
    });
    root.child(Rect({452, top + 32}, {sheet_width - 16, height + top - 8}), [&](Ui& ui) {
        const Id id = Id::global("look-inspector");
        // The frame draws the heading from the three strings and calls back twice, once for the
        // body and once for the footer, so the caller supplies just the contents.
        inspector::frame(ui, id, {"Holding register 40001", "unit 1 · u16 · big endian", "40001"},
                         [&](Ui& body) {
                             body.set_spacing({0, 0});
                             value_row(body, 0, "Value", "1207", c.text, std::nullopt);
                             value_row(body, 0, "Raw", "0x04B7", c.text, std::nullopt);
                             value_row(body, 0, "Updated", "12:04:05.120", c.text_muted, "2 s ago");
                         },
                         [&](Ui& foot) {
                             ButtonSpec spec;
                             spec.label = "Write value";
                             spec.kind = ButtonKind::Primary;
                             button(foot, spec);
                         });
    });
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

constexpr float data_sheet_top = chrome_bars_top + chrome_bars_height + grid_sheet_height;
constexpr float data_sheet_height = 280;

// The data widgets below the grids and inspector: a chart, a timeline with its legend, the notes bar and
// the metrics strip.
void data_widgets_sheet(Context& ctx) {
    using namespace widgets;
    const theme::Colours& c = ctx.colours();
    ImGui::SetNextWindowPos({0, data_sheet_top});
    ImGui::SetNextWindowSize({sheet_width, data_sheet_height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("data-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    // Filled on the first call and kept, so the later frames and the other theme draw the same
    // curves without computing them again. Testing one vector is enough, since both are filled in
    // the same loop.
    static std::vector<float> temp, flow;
    if (temp.empty())
        for (int i = 0; i < 600; ++i) {
            // The sine stays between 18 and 24, and 24 is the reference drawn with this series.
            // The 6 added at sample 420 lifts that one point to about 27.1, so a single spike
            // crosses the line.
            temp.push_back(float(21 + 3 * std::sin(i * 0.03) + (i == 420 ? 6 : 0)));
            flow.push_back(float(12 + 2 * std::cos(i * 0.05)));
        }
    // The series refer to the static vectors instead of copying them, so the vectors must not
    // change size while the chart is drawn. The second one passes its last 400 of 600 samples,
    // which shows how the chart places series of different lengths.
    const chart::Series series[] = {{.reference = 24.0f, .name = "Supply", .values = temp, .unit = "°C", .colour = c.series_1},
                                    {.reference = std::nullopt, .name = "Return", .values = std::span(flow).last(400), .unit = "°C", .colour = c.series_2}};
    root.child(Rect({16, data_sheet_top + 8}, {372, data_sheet_top + 158}), [&](Ui& ui) {
        ui.set_spacing({8, 4});
        chart::show(ui, {.decimals = std::nullopt, .id = ui.make_id("look-chart"), .series = series, .interval = 1,
                         .height = 96, .fill = true, .legend = true});
        const docview::Note notes[] = {{"Topic map checked", docview::NoteKind::Fine}, {"2 topics without unit", docview::NoteKind::Warning}};
        docview::notes_bar(ui, notes);
    });
    namespace tl = timeline;
    // The lane numbers in the events below are positions in this array, counted from 0. Removing
    // or reordering a lane therefore means renumbering the events.
    const tl::Lane lanes[] = {{.sublabel_x = std::nullopt, .colour = c.good, .label = "bus", .sublabel = "", .highlight = false},
                              {.sublabel_x = std::nullopt, .colour = std::nullopt, .label = "unit 1", .sublabel = "reads", .highlight = true},
                              {.sublabel_x = std::nullopt, .colour = std::nullopt, .label = "unit 2", .sublabel = "writes", .highlight = false}};
    // Timeline times are counted in thousandths of a millisecond, so 400 * ms is 400,000. The
    // factor lets the events be written in milliseconds.
    constexpr tl::Time ms = 1000;
    // An event is a span from .at to the time given to until, or a mark at the single moment .at.
    // The first runs from 100 to 400 ms. They all fall inside the window of 0 to 2000 ms given
    // below, so none is cut off, and their ids are distinct.
    const tl::Event events[] = {
        {.mark = tl::Mark::until(400 * ms), .at = 100 * ms, .tooltip = std::nullopt, .id = 1, .lane = 0, .style = tl::MarkStyle::Accent},
        {.mark = tl::Mark::until(1300 * ms), .at = 900 * ms, .tooltip = std::nullopt, .id = 2, .lane = 0, .style = tl::MarkStyle::HatchedBad},
        {.mark = tl::Mark::instant(tl::MarkKind::Dot), .at = 300 * ms, .tooltip = std::nullopt, .id = 3, .lane = 1, .style = tl::MarkStyle::Good},
        {.mark = tl::Mark::instant(tl::MarkKind::Diamond), .at = 800 * ms, .tooltip = std::nullopt, .id = 4, .lane = 1, .style = tl::MarkStyle::Warn},
        {.mark = tl::Mark::instant(tl::MarkKind::Tick), .at = 1100 * ms, .tooltip = std::nullopt, .id = 5, .lane = 1, .style = tl::MarkStyle::Muted},
        {.mark = tl::Mark::instant(tl::MarkKind::Bar, 10), .at = 500 * ms, .tooltip = std::nullopt, .id = 6, .lane = 2, .style = tl::MarkStyle::Accent},
        {.mark = tl::Mark::instant(tl::MarkKind::Circle), .at = 1500 * ms, .tooltip = std::nullopt, .id = 7, .lane = 2, .style = tl::MarkStyle::Bad},
        {.mark = tl::Mark::until(1900 * ms), .at = 1600 * ms, .tooltip = std::nullopt, .id = 8, .lane = 2, .style = tl::MarkStyle::HatchedMuted}};
    root.child(Rect({388, data_sheet_top + 8}, {sheet_width - 16, data_sheet_top + 200}), [&](Ui& ui) {
        ui.set_spacing({8, 4});
        tl::show(ui, {.selected = 4, .style = {}, .window = {.start = 0, .end = 2000 * ms, .live = true, .extra = 0},
                      .tooltip = chrome::TooltipPlacement::below(), .lanes = lanes, .events = events, .ticks = std::nullopt,
                      .interactive = false});
        // The legend is made of separate items, so its entries have to be kept in line with the
        // events by hand: the four pairs of mark and style used here also occur in the event list.
        ui.horizontal([](Ui& row) {
            row.set_spacing({12, 0});
            tl::legend_item(row, {.span = true, .kind = tl::MarkKind::Tick, .style = tl::MarkStyle::Accent}, "request");
            tl::legend_item(row, {.span = true, .kind = tl::MarkKind::Tick, .style = tl::MarkStyle::HatchedBad}, "timeout");
            tl::legend_item(row, {.span = false, .kind = tl::MarkKind::Diamond, .style = tl::MarkStyle::Warn}, "retry");
            tl::legend_item(row, {.span = false, .kind = tl::MarkKind::Dot, .style = tl::MarkStyle::Good}, "answer");
        });
    });
    root.child(Rect({16, data_sheet_top + 160}, {sheet_width - 16, data_sheet_top + 280}), [&](Ui& ui) {
        std::array<metrics::Cell, 6> cells;
        const char* labels[6] = {"Messages", "Rate", "Clients", "Retained", "Errors", "Uptime"};
        const char* values[6] = {"1,204,551", "312 /s", "14", "88", "3", "2 d 04 h"};
        // Labels and values are parallel arrays of six, joined by index. The extras are spread
        // over different cells so that each can be seen alone: an icon on 0, a note on 1 and the
        // error colour on 4.
        for (std::size_t i = 0; i < 6; ++i)
            cells[i] = {.colour = i == 4 ? std::optional(c.bad) : std::nullopt, .label = labels[i], .value = values[i],
                        .note = i == 1 ? "last minute" : "", .icon = i == 0 ? std::optional(icons::activity) : std::nullopt,
                        .interactive = false};
        metrics::show(ui, cells);
    });
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// The last band starts at 1750 and ends 590 lower at 2340, which is also the height main asks for
// the window. Another band below it would have to be added to that sum as well.
constexpr float hex_sheet_top = data_sheet_top + data_sheet_height;
constexpr float hex_sheet_height = 590;

// The hex view of an MQTT PUBLISH in both forms, the packet legend, and its fields as a table and as a
// compact list; the selected field's group is shaded and a field list row's hover lights its bytes.
void hex_view_sheet(Context& ctx) {
    namespace hx = widgets::hexview;
    const theme::Colours& c = ctx.colours();
    ImGui::SetNextWindowPos({0, hex_sheet_top});
    ImGui::SetNextWindowSize({sheet_width, hex_sheet_height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("hex-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    root.painter().text({16, hex_sheet_top + 4}, theme::semibold(15), c.text, "Hex view and fields");
    // One packet of 26 bytes that both hex views and both field lists share. The byte ranges in
    // the field table below are positions in this array, so the two have to be edited together.
    static const std::vector<std::uint8_t> bytes = {0x32, 0x18, 0x00, 0x0A, 'p', 'l', 'a', 'n', 't', '/', 't', 'e', 'm',
                                                    'p', 0x00, 0x2A, 0x05, 0x02, 0x00, 0x00, 0x0E, 0x10, '2', '1', '.', '5'};
    // Builds a field from the parts that nearly all rows have. The rarer ones, such as the group
    // and length flags, are set by index after the table is filled.
    const auto f = [](std::string_view name, std::optional<hx::ByteRange> range, unsigned depth, std::uint8_t cls,
                      std::string_view value, std::string_view encoding = "") {
        hx::HexField h;
        h.name = name;
        h.range = range;
        h.depth = depth;
        h.colour_class = cls;
        h.value = value;
        h.encoding = encoding;
        return h;
    };
    static hx::HexFieldList fields;
    // The list is static and filled on the first call only. The flags set by index belong inside
    // this guard, since they refer to the table as it was just built.
    if (fields.is_empty()) {
        // Ranges are half open: the topic name at 4 to 14 covers ten bytes. Depth nests the
        // fields, and a parent's range encloses its children's: Properties, 16 to 22, holds 16 to
        // 17 and 17 to 22. The depth 0 fields with a range, 0 to 2, 2 to 22 and 22 to 26, cover
        // the packet without gaps. The last field has no range, so it has no bytes to light up.
        fields.fields = {f("Fixed Header", hx::ByteRange{0, 2}, 0, 0, ""),
                         f("Packet Type", hx::ByteRange{0, 1}, 1, 1, "PUBLISH, QoS 1"),
                         f("Remaining Length", hx::ByteRange{1, 2}, 1, 1, "24", "Variable Byte Integer"),
                         f("Variable Header", hx::ByteRange{2, 22}, 0, 0, ""),
                         f("Length", hx::ByteRange{2, 4}, 1, 5, "10", "Two Byte Integer"),
                         f("Topic Name", hx::ByteRange{4, 14}, 1, 5, "plant/temp", "UTF-8 String"),
                         f("Packet Identifier", hx::ByteRange{14, 16}, 1, 3, "42", "Two Byte Integer"),
                         f("Properties", hx::ByteRange{16, 22}, 1, 0, ""),
                         f("Property Length", hx::ByteRange{16, 17}, 2, 4, "5"),
                         f("Message Expiry Interval", hx::ByteRange{17, 22}, 2, 4, "3600 s", "Four Byte Integer"),
                         f("Payload", hx::ByteRange{22, 26}, 0, 2, "\"21.5\""),
                         f("QoS", std::nullopt, 0, 0, "1")};
        // These indices are positions in the table above: 0, 3 and 7 are the fields that have
        // children, and 2, 4 and 8 are the ones that state a length. Inserting a field shifts
        // them, together with the 9, 10 and 11 below and the selected and linked fields 5, 6 and 9
        // used further down.
        for (std::size_t i : {0, 3, 7}) fields.fields[i].group = true;
        for (std::size_t i : {2, 4, 8}) fields.fields[i].length = true;
        fields.fields[9].prefix = "0x02";
        fields.fields[10].check = true;
        fields.fields[10].note = "valid UTF-8";
        fields.fields[11].value_tone = 1;
    }
    const Id id = Id::global("look-hex");
    // As if the pointer rested on the table's "Topic Name" row.
    ctx.memory().put(hx::link_id(id), hx::LinkState{5, std::nullopt});
    root.child(Rect({16, hex_sheet_top + 28}, {372, hex_sheet_top + 236}), [&](Ui& ui) {
        ui.set_spacing({8, 6});
        // Uses the same id as the field table on the right, and both have link set. That shared id
        // is how a row in one lights bytes in the other. Both also select field 9, the expiry
        // interval, whose surrounding group is the Properties field.
        hx::show(ui, {.id = id, .bytes = bytes, .classes = std::nullopt, .fields = &fields, .selection = std::nullopt,
                      .selected_field = 9, .compact = false, .max_height = 90, .scroll_to_selection = false,
                      .show_group = true, .link = true});
        hx::packet_legend(ui);
        // The compact view selects by bytes, 14 to 16, where the other one selects by field. This
        // is the range of field 6, the packet identifier, which the compact list at the bottom
        // selects by its index.
        hx::show(ui, {.id = Id::global("look-hex-compact"), .bytes = bytes, .classes = std::nullopt, .fields = &fields,
                      .selection = hx::ByteRange{14, 16}, .selected_field = std::nullopt, .compact = true});
    });
    root.child(Rect({388, hex_sheet_top + 28}, {sheet_width - 16, hex_sheet_top + 236}), [&](Ui& ui) {
        hx::field_list(ui, {.id = id, .bytes = bytes, .fields = &fields, .selected = 9, .scroll_to = std::nullopt,
                            .max_height = 204, .compact = false, .link = true});
    });
    root.child(Rect({16, hex_sheet_top + 240}, {sheet_width - 16, hex_sheet_top + hex_sheet_height - 4}), [&](Ui& ui) {
        hx::field_list(ui, {.id = Id::global("look-hex-compact"), .bytes = bytes, .fields = &fields, .selected = 6,
                            .scroll_to = std::nullopt, .max_height = std::nullopt, .compact = true});
    });
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// Builds a palette that is already open and searched, so the picture shows results and not the
// idle list. WidgetSheets makes a new one for each phase, which keeps a changed selection or
// scroll position from one theme out of the next.
widgets::palette::Palette sheet_palette() {
    using widgets::palette::PaletteItem;
    widgets::palette::Palette p;
    p.hint = "Devices, registers, nodes, topics, tags, actions";
    p.idle_sections = {"Actions", "Problems", "Connections"};
    p.inline_sections = {"Actions"};
    // The escapes are the UTF-8 bytes of the curly quotes U+201C and U+201D around the {}
    // placeholder.
    p.empty_text = "Nothing matches \xE2\x80\x9C{}\xE2\x80\x9D in this project.";
    // Each item has "pump" in its title or its detail, in upper or lower case, so the query used
    // below has a match in all five sections that occur here. An item added without the word would
    // not add to the picture.
    std::vector<PaletteItem> items{
        {"Actions", std::string(icons::plug), "Connect pump station", "Modbus TCP", "Ctrl+N"},
        {"Devices", std::string(icons::cpu), "Pump 1", "Boiler house", ""},
        {"Devices", std::string(icons::cpu), "Feed pump", "Line 3", ""},
        {"Registers", std::string(icons::hash), "40001", "pump speed", ""},
        {"Connections", "", "Pump station", "10.0.0.7:502", ""},
        {"Problems", std::string(icons::alert_triangle), "Pump 1 offline", "no answer for 30 s", ""},
    };
    // These indices are positions in the list above. Item 4 has an empty icon because it gets a
    // lettered marker in its place.
    items[3].mono = true;
    items[4].marker = widgets::palette::Marker{Colour::rgb(0x4fa25a), "MB"};
    items[4].dot = theme::DARK.good;
    // The list is moved into the palette here, so the changes made to single items have to come
    // before it.
    p.open_with(std::move(items), "pump");
    return p;
}

// The navigation tree and the welcome page, in the free band under the widgets sheet.
void tree_and_welcome_sheet(Context& ctx) {
    namespace tree = chrome::tree;
    namespace welcome = chrome::welcome;
    const theme::Colours& c = ctx.colours();
    // The band runs from 760 to 1040. The 280 is repeated in the top of the tab and status bar
    // sheet, so the two have to be changed together.
    constexpr float top = sheet_height, height = 280;
    ImGui::SetNextWindowPos({0, top});
    ImGui::SetNextWindowSize({sheet_width, height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, c.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("tree-welcome-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    Ui root(ctx);
    root.painter().text({16, top + 4}, theme::semibold(15), c.text, "Tree and welcome page");
    root.child(Rect({16, top + 28}, {312, top + height}), [&](Ui& ui) {
        ui.set_spacing({0, 0});
        // The parts that trail a row are kept in named arrays, which live until the end of this
        // callback and so outlast the calls that draw the rows.
        const std::array<tree::TreePart, 1> offline{tree::TreePart{.kind = tree::PartKind::BadGlyph, .text = icons::alert_triangle, .extra = "2"}};
        const std::array<tree::TreePart, 2> reg{tree::TreePart{.kind = tree::PartKind::MutedMono, .text = "u16"},
                                                tree::TreePart{.kind = tree::PartKind::Dot, .colour = c.good}};
        const std::array<tree::TreePart, 1> swatch{tree::TreePart{.kind = tree::PartKind::Swatch, .colour = c.series_2, .text = "°C"}};
        tree::show(ui, {.icon = icons::folder, .label = "Boiler house", .parts = offline, .medium = true, .expander = tree::Expander::Expanded});
        tree::show(ui, {.icon_kind = tree::RowIcon::LetterTile, .icon_colour = Colour::rgb(0x4fa25a), .icon = "MB", .label = "PLC main",
                        .depth = 1, .count = "12", .more = true, .guides = true, .expander = tree::Expander::Expanded});
        tree::detail_line(ui, {.text = "10.0.0.7:502", .suffix = "unit 1", .mono = true});
        // The query is a part of the label, "speed" in "Pump speed", so this row shows how a match
        // is marked. It is also the selected row, which puts both looks on one line.
        tree::show(ui, {.icon = icons::hash, .label = "Pump speed", .parts = reg, .query = "speed", .depth = 2,
                        .hint = "40001", .selected = true, .guides = true});
        tree::show(ui, {.icon = icons::hash, .label = "Flow temperature", .parts = swatch, .depth = 2,
                        .link = "Trend", .guides = true});
        tree::show(ui, {.icon_kind = tree::RowIcon::StatusCircle, .icon_colour = c.warn, .label = "line3/pump/state", .depth = 1, .mono = true,
                        .guides = true, .expander = tree::Expander::Collapsed});
        tree::no_matches(ui, "valve");
        // The button is drawn at a rectangle of its own, outside the flow of rows. Its place is
        // taken from the cursor, 40 up and at the right edge of the column, so it moves along when
        // rows are added above.
        const Rect rail = Rect::from_min_size({262, ui.cursor().y - 40}, {32, 32});
        chrome::rail_button(ui, rail, {.hint = "Ctrl+1", .icon = icons::folder_tree, .name = "Explorer", .active = true,
                                       .dot = true}, true);
    });
    root.child(Rect({320, top + 8}, {sheet_width - 8, top + height - 8}), [&](Ui& ui) {
        static const std::array<welcome::WelcomeItem, 3> start{
            welcome::WelcomeItem{.icon = icons::plus, .trail_kind = welcome::Trail::KeyCap, .trail_text = "Ctrl+N", .label = "New connection"},
            welcome::WelcomeItem{.icon = icons::folder_open, .trail_kind = welcome::Trail::Muted, .trail_text = "~/plant", .label = "Open project"},
            welcome::WelcomeItem{.icon = icons::download, .label = "Import", .enabled = false}};
        static const std::array<welcome::WelcomeItem, 2> connect{
            welcome::WelcomeItem{.icon_kind = welcome::ItemIcon::LetterTile, .tile_colour = Colour::rgb(0x4fa25a), .icon = "MB", .trail_kind = welcome::Trail::Spinner,
                                 .label = "Boiler house"},
            welcome::WelcomeItem{.icon_kind = welcome::ItemIcon::LetterTile, .tile_colour = Colour::rgb(0x3987e5), .icon = "UA", .trail_kind = welcome::Trail::Coloured,
                                 .trail_colour = c.good, .trail_text = "up", .label = "Line 3"}};
        static const std::array<welcome::WelcomeHint, 3> hints{welcome::WelcomeHint{icons::search, "Ctrl+K commands"},
                                                               welcome::WelcomeHint{icons::folder, "Projects"},
                                                               welcome::WelcomeHint{icons::info, "Docs"}};
        welcome::WelcomePage page;
        // The page leaves the logo to a callback that gets a painter and a rectangle. A rounded
        // square is enough to show where it goes and how large it is.
        page.logo = [](const Painter& p, const Rect& r) { p.rect_filled(r, 10, theme::DARK.accent); };
        page.title = "Halvex";
        page.subtitle = "Industrial networks workbench";
        page.start = start;
        page.connect = connect;
        page.footer = hints;
        welcome::show(ui, page);
    });
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// Draws the sheets after the first picture: the widgets in each theme, then the palette in each.
class WidgetSheets {
public:
    // Takes both output paths at once; the widgets file is written after the second phase and the
    // palette file after the fourth.
    WidgetSheets(std::string widgets_png, std::string palette_png)
        : widgets_png_(std::move(widgets_png)), palette_png_(std::move(palette_png)) {}

    bool done() const { return phase_ >= phases; }
    bool failed() const { return failed_; }

    // Draws one frame of the current phase. Phases 0 and 1 are the widgets in dark and light, 2
    // and 3 the palette in dark and light, so an even phase is a dark one. This method only draws:
    // counting frames and moving to the next phase happen in painted(), after the frame is on the
    // framebuffer.
    void update(Context& ctx) {
        if (done()) return;
        const bool dark = phase_ % 2 == 0;
        // The counter is 0 until the phase's first frame has been painted, so the theme, the state
        // and the palette are set up at its start and then left alone for the remaining frames.
        // Resetting them in each frame would undo whatever the widgets settle over several frames.
        if (frame_ == 0) {
            ctx.set_dark(dark);
            state_ = SheetState{};
            palette_ = sheet_palette();
        }
        if (phase_ < 2) {
            // Six windows, one per band, stacked from top to bottom in the left half of the main
            // window. They do not overlap, so the order of the calls does not change the picture.
            widget_sheet(ctx, state_);
            tree_and_welcome_sheet(ctx);
            chrome_bars_sheet(ctx);
            grid_inspector_sheet(ctx);
            data_widgets_sheet(ctx);
            hex_view_sheet(ctx);
        } else {
            ImGui::SetNextWindowPos({0, 0});
            // Unlike the widget sheets this covers the whole window, because the palette places
            // itself in the main window and its surroundings belong in the picture.
            ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ctx.colours().panel.to_imgui());
            ImGui::Begin("palette-sheet", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            Ui ui(ctx);
            ui.painter().text({16, 12}, theme::semibold(15), ctx.colours().text,
                              dark ? "Command palette · dark" : "Command palette · light");
            ImGui::End();
            ImGui::PopStyleColor();
            // Shown after the background window is closed, since it takes the context and not that
            // window's Ui.
            widgets::palette::show(ctx, palette_);
        }
        // Nothing moves and no input arrives, so the next frame has to be asked for. Without it
        // the phase could wait short of its sixth frame.
        ctx.request_repaint();
    }

    void painted(Context&) {
        // The order of the two tests matters: once all phases are done the counter is no longer
        // touched. The picture is taken on the sixth painted frame; the five before it are thrown
        // away.
        if (done() || ++frame_ < frames_per_phase) return;
        frame_ = 0;
        // The picture is stored under the old phase number and the phase then moves on, so the
        // tests below see how many phases are complete. At 2 both widget pictures exist, dark in
        // slot 0 and light in slot 1; at 4 the palette ones are in slots 2 and 3.
        pictures_[phase_++] = read_picture();
        if (phase_ == 2 && !look::side_by_side(widgets_png_, pictures_[0], pictures_[1], 0, int(sheet_width))) fail(widgets_png_);
        // Cuts 760 wide from x = 380, the middle of the 1520 wide window, so the palette stays in
        // view and the empty sides go. The widget pictures are cut from 0 instead, as their sheets
        // lie at the left edge.
        if (phase_ == 4 && !look::side_by_side(palette_png_, pictures_[2], pictures_[3], 380, 760)) fail(palette_png_);
    }

private:
    static constexpr int phases = 4;
    static constexpr int frames_per_phase = 6;  // focus, fonts and layouts settle
    void fail(const std::string& path) {
        // Reports and remembers the failure but does not stop the phases, so a problem with the
        // first file does not keep the second from being written.
        std::fprintf(stderr, "look: %s could not be written\n", path.c_str());
        failed_ = true;
    }

    std::string widgets_png_, palette_png_;
    int phase_ = 0;
    int frame_ = 0;
    bool failed_ = false;
    // Kept between frames because the widgets are bound to its fields by reference.
    SheetState state_;
    widgets::palette::Palette palette_;
    // The dark picture of a pair has to wait here until the light one is taken, as they are
    // written into one file together.
    std::array<Picture, phases> pictures_;
};

// "<dir>/look.png" -> "<dir>/look-<name>.png".
std::string sibling_png(const std::string& path, const char* name) {
    // A path without the ending keeps its whole name: "out" gives "out-widgets.png". The length
    // test leaves a bare ".png" uncut, so the stem is never empty because of the cut.
    const std::string stem = path.size() > 4 && path.ends_with(".png") ? path.substr(0, path.size() - 4) : path;
    return stem + "-" + name + ".png";
}

// What the run found out. It belongs to main and the app holds a reference, so the result can
// still be read after the window and the app are gone.
struct Verdict {
    // Set once the first picture has been read. It also switches LookApp from the theme sheet to
    // the widget sheets.
    bool painted = false;
    bool failed = false;
    std::vector<char32_t> missing;  // icon code points without a glyph
};

// Runs in two stages within one window. First it draws the theme sheet for four frames, reads the
// fourth back, checks it and writes it. After that it hands every call to WidgetSheets and closes
// the window when those are done. Failures are collected in the verdict and do not end the run
// early, so all pictures are attempted.
class LookApp final : public App {
public:
    // The sheet paths are made from out_ and not from the parameter, which has been moved from by
    // then. This works because out_ is declared before sheets_ and members are initialised in the
    // order of their declaration.
    LookApp(Context& ctx, std::string out, Verdict& verdict)
        : out_(std::move(out)), verdict_(verdict), sheets_(sibling_png(out_, "widgets"), sibling_png(out_, "palette")) {
        theme::install(ctx, true);
        // Wherever the X server's pointer is, it hovers nothing: the pictures stay the same.
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    }

    void update(Context& ctx) override {
        if (verdict_.painted) {
            sheets_.update(ctx);
            return;
        }
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->Pos);
        ImGui::SetNextWindowSize(vp->Size);
        // No background, since both halves paint their own panel colour over their part of the
        // window.
        ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        // Clips to the whole screen, so one painter can serve both halves.
        const Painter p(ImGui::GetWindowDrawList(), ctx, ctx.screen_rect());
        paint_theme(p, theme::DARK, 0, "Dark");
        paint_theme(p, theme::LIGHT, half_width, "Light");
        // Has to follow both paint_theme calls: their panel fill runs down to 1800 and would cover
        // this band, which lies from 760 to 1040.
        paint_seg_and_toasts(ctx, true, 0, theme_sheet_height);
        paint_seg_and_toasts(ctx, false, half_width, theme_sheet_height);
        ImGui::End();
        // Runs in the fourth frame alone, so a missing code point is listed once. By then the
        // sheet has been drawn with the icon font several times.
        if (++frames_ == 4)
            for (char32_t cp : icons::used_code_points)
                if (!ctx.fonts().has_glyph(theme::icons(16), cp)) verdict_.missing.push_back(cp);
        // Asks for frames up to the fourth; after that one painted() makes the next request.
        if (frames_ < 4) ctx.request_repaint();
    }

    // Called when a frame is on the framebuffer, which is the moment its pixels can be read. The
    // first picture is handled here; later frames belong to the sheets.
    void painted(Context& ctx) override {
        if (verdict_.painted) {
            sheets_.painted(ctx);
            if (sheets_.failed()) verdict_.failed = true;
            // Raises GLFW's close flag on the window whose context is current, which lets the
            // runner's loop end in its normal way after the last picture.
            if (sheets_.done()) glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
            return;
        }
        // The earlier frames are drawn but not read, which gives fonts and layout time to settle.
        if (frames_ != 4) return;
        // Set before the checks, so a wrong colour or a failed write still lets the widget sheets
        // follow.
        verdict_.painted = true;
        const Picture picture = read_picture();
        // Reads one pixel of the picture at a point given in layout units, which has to lie inside
        // the window. The scale turns units into pixels: at 2 pixels per point, (58, 61) is read
        // at (116, 122). Pixels are four bytes each, row after row. Alpha is set to 255 so that a
        // comparison with an opaque table colour depends on red, green and blue alone.
        auto at = [&](ImVec2 p) {
            const float s = ctx.viewport().pixels_per_point;
            const int x = int(p.x * s), y = int(p.y * s);
            const unsigned char* px = &picture.rgba[(std::size_t(y) * std::size_t(picture.w) + std::size_t(x)) * 4];
            return Colour{px[0], px[1], px[2], 255};
        };
        for (const auto& [c, left] : {std::pair{&theme::DARK, 0.0f}, std::pair{&theme::LIGHT, half_width}})
            for (int i = 0; i < int(std::size(swatches)); ++i) {
                const Colour want = c->*swatches[i].field;
                // A translucent colour blends with the panel beneath it, so what is on the screen
                // cannot equal the table's value and is not compared.
                if (!want.opaque()) continue;
                // The centre is clear of the border and of the name below the swatch. For the
                // first swatch of the dark half that is (58, 61).
                const Colour got = at(swatch_rect(i, left).centre());
                if (got != want) {
                    std::fprintf(stderr, "look: %s of the %s theme reads back as #%02x%02x%02x\n", swatches[i].name,
                                 c->dark ? "dark" : "light", got.r, got.g, got.b);
                    verdict_.failed = true;
                }
            }
        for (const auto& [c, left] : {std::pair{&theme::DARK, 0.0f}, std::pair{&theme::LIGHT, half_width}}) {
            const Rect card = seg_toast_card(left, theme_sheet_height);
            // Samples the card of the first toast near its right end, 12 in from the edge and at
            // half height, where the short title does not reach. In the dark half that is (732,
            // 824). The card should show the popup colour there.
            const Colour got = at({card.max.x - 12, card.centre().y});
            if (got != c->popup) {
                std::fprintf(stderr, "look: the %s toast card reads back as #%02x%02x%02x\n", c->dark ? "dark" : "light",
                             got.r, got.g, got.b);
                verdict_.failed = true;
            }
        }
        // Written even when a colour was wrong, so the picture can be looked at to see what
        // happened.
        if (!look::write_picture(out_, picture)) {
            std::fprintf(stderr, "look: %s could not be written\n", out_.c_str());
            verdict_.failed = true;
        }
        ctx.request_repaint();  // on to the widget sheets
    }

private:
    std::string out_;
    Verdict& verdict_;
    WidgetSheets sheets_;
    // Counted in update() and tested in painted(), so both speak of the same frame.
    int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Verdict verdict;
    // The sum is 760 + 280 + 150 + 280 + 280 + 590 = 2340. The first two terms are the bands of
    // the theme picture; the widgets sheet with the tree band below it takes up the same 1040, and
    // the rest are the bands under it.
    const int height = int(theme_sheet_height + seg_toast_sheet_height + chrome_bars_height + grid_sheet_height +
                           data_sheet_height + hex_sheet_height);
    // The window is two halves of 760 wide. The app is made inside the callback because it needs
    // the context, and the verdict is captured by reference so that it can be read here after the
    // run.
    const int status = look::run_look(argc, argv, "tessel-ui look", int(2 * half_width), height,
                                      [&](Context& ctx, std::string out, bool&) {
                                          return std::make_unique<LookApp>(ctx, std::move(out), verdict);
                                      });
    // A run that failed by itself returns its own status, and the verdict is left out of account
    // since it may not have been filled.
    if (status != 0) return status;
    for (char32_t cp : verdict.missing) std::fprintf(stderr, "look: no glyph for U+%04X\n", unsigned(cp));
    if (!verdict.painted) std::fprintf(stderr, "look: the window closed before the picture was taken\n");
    // Three separate reasons to fail: the window closed before the first picture, a check or a
    // write went wrong, or an icon has no glyph. Missing glyphs are kept apart from the failed
    // flag, so they have to be tested here as well.
    if (!verdict.painted || verdict.failed || !verdict.missing.empty()) return 1;
    // Prints the three paths on success, with the two later ones derived by the same function that
    // the app uses to write them.
    std::printf("look: %s, %s, %s\n", argv[1], sibling_png(argv[1], "widgets").c_str(), sibling_png(argv[1], "palette").c_str());
    return 0;
}
