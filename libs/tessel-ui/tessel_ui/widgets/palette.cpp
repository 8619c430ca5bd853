#include <tessel_ui/widgets/palette.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/detail/palette_sections.hpp>
#include <tessel_ui/widgets/key_cap.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::palette {
namespace {

constexpr float panel_top = 72;
constexpr float panel_max_width = 640;
constexpr float query_height = 46;
constexpr float list_max_height = 420;
constexpr float list_margin = 6;
constexpr float row_height = 32;
constexpr float header_height = 27.95f;
constexpr float empty_height = 65.4f;

// What the palette remembers of its layer between frames (in the context's memory).
struct Layer {
    bool popup_over = false;    // a popup was open over the palette at the end of the last frame
    bool press_on_top = false;  // the pointer press being held began with no popup over the palette
};

struct KeyResult {
    bool enter = false;  // the choice is made once the query field has taken this frame's characters
    bool navigated = false;
    bool escape = false;
};

// The keys go to the palette before the query field sees them, so they never move its cursor.
KeyResult handle_keys(Context& ctx, Palette& p, bool escape_allowed) {
    KeyResult k;
    auto take = [&](Mods mods, Key key) {
        bool any = false;
        while (ctx.consume_key(mods, key)) any = true;
        return any;
    };
    // Each key is taken whether or not another one was: none may stay queued for the query field.
    const bool down_arrow = take(mods::none, Key::Down);
    const bool ctrl_j = take(mods::ctrl, Key::J);
    const bool down = down_arrow || ctrl_j;
    const bool up = take(mods::none, Key::Up);
    const bool home = take(mods::none, Key::Home);
    const bool end = take(mods::none, Key::End);
    const bool return_key = take(mods::none, Key::Enter);
    const bool keypad_enter = take(mods::none, Key::KeypadEnter);
    k.enter = return_key || keypad_enter;
    const std::size_t n = p.results.size();
    if (n > 0) {
        if (down) p.selected = (p.selected + 1) % n;
        if (up) p.selected = (p.selected + n - 1) % n;
        if (home) p.selected = 0;
        if (end) p.selected = n - 1;
    }
    p.selected = std::min(p.selected, std::max<std::size_t>(n, 1) - 1);
    k.navigated = down || up || home || end;
    k.escape = escape_allowed && take(mods::none, Key::Escape);
    return k;
}

std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(what, at)) != std::string_view::npos; at = found + what.size()) {
        out.append(text.substr(at, found - at));
        out.append(with);
    }
    out.append(text.substr(at));
    return out;
}

// The list's content height, known before it is drawn: the panel is laid out at its final size
// in its first frame.
float list_content_height(const Palette& p) {
    if (p.results.empty()) return 2 * list_margin + empty_height;
    float h = 2 * list_margin;
    std::string_view previous;
    for (std::size_t r = 0; r < p.results.size(); ++r) {
        const std::size_t item = p.results[r].item;
        const std::string_view section = item < p.items.size() ? std::string_view(p.items[item].section) : "";
        if (r == 0 || section != previous) h += (r == 0 ? 4 : 8) + header_height;
        previous = section;
        h += row_height;
    }
    return h;
}

void paint_row(const Painter& painter, const Palette& p, const PaletteItem& it, const Rect& row, bool selected,
               const theme::Colours& c) {
    Fonts& fonts = painter.fonts();
    if (selected) painter.rect_filled(Rect({row.min.x + 4, row.min.y}, {row.max.x - 4, row.max.y}), 6, c.selection);
    float x = row.min.x + 12;
    const float cy = row.centre().y;
    if (it.marker) {
        letter_tile(painter, Rect::from_min_size({x, cy - 7}, {14, 14}), it.marker->colour, it.marker->text, 1);
        x += 22;
    } else {
        painter.glyph({x + 8, cy}, 16, it.icon, c.text_secondary);
        x += 24;
    }
    float right = row.max.x - 12;
    if (!it.shortcut.empty()) {
        const Colour colour = selected ? c.text_secondary : c.text_muted;
        const GalleyRef g = fonts.layout(TextJob::simple(it.shortcut, FontId::proportional(11), colour));
        painter.galley({right - g->size.x, cy - g->size.y / 2}, *g, colour);
        right -= g->size.x + 16;
    }
    const bool inline_detail = listed(p.inline_sections, it.section);
    if (!inline_detail && !it.detail.empty()) {
        const GalleyRef g = fonts.layout(TextJob::simple(it.detail, FontId::proportional(12), c.text_muted));
        painter.galley({right - g->size.x, cy - g->size.y / 2}, *g, c.text_muted);
        right -= g->size.x;
        if (it.dot) {
            painter.rect_filled(Rect::from_min_size({right - 14, cy - 4}, {8, 8}), 2, *it.dot);
            right -= 14;
        }
        right -= 12;
    }

    const FontId title_font = it.mono ? theme::mono_medium(12.5f) : theme::semibold(13);
    const TextFormat plain = TextFormat::simple(title_font, c.text);
    TextJob job;
    std::size_t match = std::string::npos;
    // Byte positions of the lower-cased title match the title's only when lowering kept its length.
    if (!p.needle.empty() && it.title_len == it.title.size())
        match = std::string_view(it.search).substr(0, it.title_len).find(p.needle);
    if (match == std::string::npos) {
        job.append(it.title, 0, plain);
    } else {
        const std::string_view title = it.title;
        job.append(title.substr(0, match), 0, plain);
        job.append(title.substr(match, p.needle.size()), 0, TextFormat::simple(title_font, c.link));
        job.append(title.substr(match + p.needle.size()), 0, plain);
    }
    if (inline_detail && !it.detail.empty())
        job.append(it.detail, 8, TextFormat::simple(FontId::proportional(12), c.text_muted));
    job.wrap.max_width = std::max(right - x, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const GalleyRef g = fonts.layout(job);
    painter.galley({x, cy - g->size.y / 2}, *g, c.text);
}

// Popups open when the palette opens would hide behind its backdrop: they close. A popup opened
// over the palette later keeps Escape and clicks for itself: it closes first, the palette stays.
// ImGui may have closed it already at the start of this frame, hence what the last frame saw.
// True when the palette is on top and takes the keys.
bool settle_popups(Context& ctx, const Palette& p, Layer& layer) {
    ImGuiContext& g = *GImGui;
    if (p.focus_pending) {
        if (!g.OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);
        layer = Layer{};
    }
    const bool on_top = g.OpenPopupStack.empty() && !layer.popup_over;
    if (!g.OpenPopupStack.empty() && ctx.consume_key(mods::none, Key::Escape))
        ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    if (ImGui::IsMouseClicked(0)) layer.press_on_top = on_top;
    return on_top;
}

// The panel's place: centred near the top of the screen, the list as high as its rows up to a bound.
struct Panel {
    Rect outer;
    float width = 0;
    float list_height = 0;
};

Panel panel_of(const Context& ctx, const Palette& p) {
    const Rect screen = ctx.screen_rect();
    const float left = std::round(screen.min.x * 32) / 32;
    const float right = std::round(screen.max.x * 32) / 32;
    Panel panel;
    panel.width = std::min(right - left - 32, panel_max_width) - 2;
    panel.list_height = std::min(list_content_height(p), list_max_height);
    const ImVec2 outer_size(panel.width + 2, query_height + panel.list_height + 2);
    panel.outer = Rect::from_min_size({left + (right - left - outer_size.x) / 2, screen.min.y + panel_top}, outer_size);
    return panel;
}

// The modal layer is two windows kept in front of all others while the palette is shown: the
// backdrop takes the pointer from everything below it, the panel holds the keyboard. Unlike
// ImGui's modal popups they vanish in the first frame the palette is not drawn.
constexpr ImGuiWindowFlags layer_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNavInputs |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// The dimmed backdrop; true when a press that began on top of it was released outside the panel.
bool show_backdrop(Context& ctx, const Rect& outer, const Layer& layer) {
    const Rect screen = ctx.screen_rect();
    ImGui::SetNextWindowPos(screen.min);
    ImGui::SetNextWindowSize(screen.size());
    ImGui::Begin("##tessel-ui-palette-backdrop", nullptr, layer_flags | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    Painter(ImGui::GetWindowDrawList(), ctx, screen).rect_filled(screen, 0, ctx.colours().overlay);
    const bool backdrop = layer.press_on_top && ImGui::IsWindowHovered() && ImGui::IsMouseReleased(0) &&
                          !outer.contains(ImGui::GetIO().MouseClickedPos[0]);
    ImGui::End();
    return backdrop;
}

// Begins the panel's window in front, with the keyboard while the palette is on top, and paints
// its frame. The caller ends the window.
void begin_panel(Context& ctx, const Rect& outer, bool on_top) {
    ImGuiContext& g = *GImGui;
    const theme::Colours& c = ctx.colours();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(1, 1));
    ImGui::SetNextWindowPos(outer.min);
    ImGui::SetNextWindowSize(outer.size());
    ImGui::Begin("##tessel-ui-palette", nullptr, layer_flags);
    ImGui::PopStyleVar(4);
    ImGuiWindow* panel = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(panel);
    if (on_top && (!g.NavWindow || g.NavWindow->RootWindow != panel)) ImGui::FocusWindow(panel);
    chrome::Frame frame;
    frame.fill = c.popup;
    frame.stroke = {1, c.border};
    frame.rounding = 10;
    frame.shadow = c.shadow;
    frame.paint(Painter(ImGui::GetWindowDrawList(), ctx, ctx.screen_rect()), outer);
}

// The query row: search glyph, the query field and the Esc key cap. Characters typed this frame
// rank the items again, the selection on the first row: the list and Enter follow the query shown.
Response show_query_row(Ui& ui, Palette& p, float width, bool focus_now) {
    const theme::Colours& c = ui.colours();
    const Response row = ui.allocate({width, query_height}, Sense::Hover, "tessel-ui-palette-query-row");
    const Painter painter = ui.painter();
    const Rect& r = row.rect;
    painter.hline(r.min.x, r.max.x, r.max.y - 0.5f, {1, c.border});
    const Rect inset({r.min.x + 14, r.min.y}, {r.max.x - 14, r.max.y - 1});
    const float cy = inset.centre().y;
    painter.glyph({inset.min.x + 8, cy}, 16, icons::search, chrome::mix(c.text, c.popup, 0.5f));
    const float field_left = inset.min.x + 16 + 10;
    const float field_width = std::max(0.0f, inset.max.x - field_left - 40);
    const detail::EditStyle style{FontId::proportional(14), c.text, c.text_muted, false, false, focus_now};
    const Response field = detail::edit_text(ui, ui.make_id("tessel-ui-palette-query"),
                                             Rect({field_left, inset.min.y}, {field_left + field_width, inset.max.y}),
                                             p.query, p.hint, style);
    ui.ctx().record("tessel-ui-palette-query", field);
    if (field.changed) {
        p.selected = 0;
        rank(p);
    }
    const GalleyRef esc = ui.fonts().layout(TextJob::simple("Esc", theme::medium(10.5f), c.text_secondary));
    const ImVec2 cap = key_cap_size(*esc);
    paint_key_cap(painter, {inset.max.x - cap.x, std::round(cy - 9)}, *esc, c.text_secondary, false, c);
    return row;
}

void show_empty(Ui& list, const Palette& p, float width) {
    const theme::Colours& c = list.colours();
    const Response block = list.allocate({width, empty_height}, Sense::Hover, "tessel-ui-palette-empty");
    TextJob job =
        TextJob::simple(replace_all(p.empty_text, "{}", p.query), FontId::proportional(12), c.text_muted, width);
    job.halign = HAlign::Center;
    const GalleyRef text = list.fonts().layout(job);
    const ImVec2 m = block.rect.centre();
    list.painter().galley({m.x - text->size.x / 2, m.y - text->size.y / 2}, *text, c.text_muted);
}

void show_section_header(Ui& list, std::string_view section, float width, bool first) {
    list.add_space(first ? 4 : 8);
    const Response header = list.allocate({width, header_height}, Sense::Hover);
    if (!header.visible) return;
    const theme::Colours& c = list.colours();
    const GalleyRef name = list.fonts().layout(TextJob::simple(section, theme::medium(11), c.text_muted));
    list.painter().galley({header.rect.min.x + 12, std::round(header.rect.centre().y - name->size.y / 2)}, *name,
                          c.text_muted);
}

// The results under their section headers; the one clicked, if any. The pointer moving over a
// row selects it, and a row selected by the keys is scrolled into view.
std::optional<std::size_t> show_results(Ui& list, Palette& p, bool navigated) {
    std::optional<std::size_t> clicked;
    const float width = list.available_width();
    const Painter painter = list.painter();
    if (p.results.empty()) show_empty(list, p, width);
    const bool moved = ImGui::GetIO().MouseDelta.x != 0 || ImGui::GetIO().MouseDelta.y != 0;
    std::string_view previous;
    for (std::size_t r = 0; r < p.results.size(); ++r) {
        const std::size_t index = p.results[r].item;
        if (index >= p.items.size()) continue;
        const PaletteItem& it = p.items[index];
        if (r == 0 || it.section != previous) show_section_header(list, it.section, width, r == 0);
        previous = it.section;
        const Response item = list.allocate({width, row_height}, Sense::Click, list.make_id(std::uint64_t(index)));
        list.ctx().record(it.title, item);
        if (item.hovered && moved) p.selected = r;
        if (item.clicked) clicked = index;
        const bool selected = r == p.selected;
        if (selected && navigated)
            ImGui::ScrollToRect(list.window(), ImRect(item.rect.min - ImVec2(0, 4), item.rect.max + ImVec2(0, 4)));
        if (item.visible) paint_row(painter, p, it, item.rect, selected, list.colours());
    }
    return clicked;
}

// The result list in a child window under the query row.
std::optional<std::size_t> show_list(Context& ctx, Palette& p, const Panel& panel, float top, bool focus_now,
                                     bool navigated) {
    ImGui::SetCursorScreenPos({panel.outer.min.x + 1, top});
    if (focus_now) ImGui::SetNextWindowScroll({0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(list_margin, list_margin));
    ImGui::BeginChild("tessel-ui-palette-list", {panel.width, panel.list_height}, false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoNavInputs);
    ImGui::PopStyleVar();
    Ui list(ctx);
    list.set_spacing({0, 0});
    const std::optional<std::size_t> clicked = show_results(list, p, navigated);
    ImGui::EndChild();
    return clicked;
}

}  // namespace

std::optional<std::size_t> show(Context& ctx, Palette& p) {
    if (!p.open) return std::nullopt;
    ctx.modal_shown();
    rank(p);
    Layer& layer = ctx.memory().get_or_insert(Id::global("tessel-ui-palette"), Layer{});
    const bool on_top = settle_popups(ctx, p, layer);
    const KeyResult keys = handle_keys(ctx, p, on_top);
    const Panel panel = panel_of(ctx, p);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool backdrop = show_backdrop(ctx, panel.outer, layer);
    begin_panel(ctx, panel.outer, on_top);

    Ui ui(ctx);
    ui.set_spacing({0, 0});
    const bool focus_now = p.focus_pending;
    p.focus_pending = false;
    // A field being edited keeps its own copy of the text: opening again with a new query starts
    // the edit afresh from it.
    if (focus_now && GImGui->ActiveId != 0) ImGui::ClearActiveID();
    const Response row = show_query_row(ui, p, panel.width, focus_now);
    const std::optional<std::size_t> clicked = show_list(ctx, p, panel, row.rect.max.y, focus_now, keys.navigated);
    std::optional<std::size_t> chosen = clicked;
    if (!chosen && keys.enter && p.selected < p.results.size()) chosen = p.results[p.selected].item;

    // Closing: a click on the backdrop, Escape, or a choice.
    if (backdrop || keys.escape || chosen) p.open = false;
    ImGui::End();
    layer.popup_over = !GImGui->OpenPopupStack.empty();
    return chosen;
}

}  // namespace tessel_ui::widgets::palette
