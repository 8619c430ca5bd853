#include <tessel_ui/chrome/tabs.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessel_ui::chrome::tabs {
namespace {

constexpr float strip_height = 36;
constexpr float tab_height = 35;
constexpr float overflow_width = 32;
// 12 left inset + 15 marker + 21 icon + 7 after the title + 7 after the subtitle + 20 close + 6 right.
constexpr float fixed_width = 88;
constexpr FontId title_font = FontId::proportional(13);
constexpr FontId subtitle_font = FontId::proportional(12);

const Id drag_memory = Id::global("tessel-ui-tab-drag");

// One tab's laid-out texts and widths.
struct Measured {
    GalleyRef title;
    GalleyRef subtitle;
    GalleyRef badge;
    float badge_width = 0;  // the pill
    float title_room = 0;
    float width = 0;
};

Measured measure(Fonts& fonts, const Tab& tab, float max_tab_width, const theme::Colours& c) {
    Measured m;
    m.subtitle = fonts.layout(TextJob::simple(tab.subtitle, subtitle_font, c.text_muted));
    float extras = 0;
    if (tab.badge_kind != BadgeKind::None) {
        m.badge = fonts.layout(TextJob::simple(std::to_string(tab.badge_value + 1), theme::mono_medium(10),
                                               c.text_secondary));
        m.badge_width = std::max(m.badge->size.x + 8, 16.0f);
        extras += m.badge_width + 7;
    }
    if (tab.dot != TabDot::None) extras += 14;
    m.title = fonts.layout(TextJob::simple(tab.title, title_font, c.text));
    const float fixed = m.subtitle->size.x + fixed_width + extras;
    m.title_room = std::min(m.title->size.x, std::max(max_tab_width - fixed, 0.0f));
    if (m.title->size.x > m.title_room) m.title = widgets::one_line(fonts, tab.title, title_font, c.text, m.title_room);
    m.width = std::min(fixed + m.title_room, max_tab_width);
    return m;
}

// The widget id of a tab's `part` under `scope`, from the tab's stable id rather than its place.
ImGuiID tab_widget_id(ImGuiID scope, std::string_view part, const Tab& tab) {
    return Id(scope).with(part).with(tab.id).value();
}

// The scroll area of last frame, found by the name ImGui gives a child window under an id.
ImGuiWindow* previous_scroll_area(ImGuiID id) {
    char name[256];
    std::snprintf(name, sizeof name, "%s/%08X", ImGui::GetCurrentWindow()->Name, id);
    return ImGui::FindWindowByName(name);
}

struct TabPaint {
    const Tab& tab;
    const Measured& m;
    bool active = false;
    bool hovered = false;
};

void paint_tab(const Painter& p, const Rect& r, const TabPaint& t, const theme::Colours& c) {
    const float cy = r.centre().y;
    float x = r.min.x;
    if (t.active)
        p.rect_filled(Rect({r.min.x + 6, r.max.y - 2}, {r.max.x - 6, r.max.y}), Rounding(2, 2, 0, 0), t.tab.colour);
    x += 12;
    p.rect_filled(Rect({x, cy - 4}, {x + 8, cy + 4}), 2, t.tab.colour);
    x += 15;
    p.glyph({x + 7, cy}, 14, t.tab.icon, c.text_secondary);
    x += 21;
    p.galley_in({x, cy - t.m.title->size.y / 2}, *t.m.title, t.hovered || t.active ? c.text : c.text_secondary);
    x += t.m.title_room + 7;
    p.galley_in({x, cy - t.m.subtitle->size.y / 2}, *t.m.subtitle, c.text_muted);
    x += t.m.subtitle->size.x + 7;
    if (t.m.badge) {
        const Rect pill = Rect::from_min_size({x, std::round(cy - 8)}, {t.m.badge_width, 16});
        Colour text = c.text_secondary;
        if (t.tab.badge_kind == BadgeKind::Filled) {
            p.rect_filled(pill, 3, c.accent);
            text = c.on_accent;
        } else {
            p.rect_stroke(pill, 3, Stroke{1, c.field_border});
        }
        const ImVec2 size = t.m.badge->size;
        p.galley_in({pill.centre().x - size.x / 2, pill.centre().y - size.y / 2}, *t.m.badge, text);
        x += t.m.badge_width + 7;
    }
    if (t.tab.dot != TabDot::None) {
        p.circle_filled({x + 3.5f, cy}, 3.5f, t.tab.dot == TabDot::Warn ? c.warn : c.text_secondary);
        x += 14;
    }
}

// The place of the tab whose id is `id` in this frame's tabs.
std::optional<std::size_t> index_of(std::span<const Tab> tabs, std::uint64_t id) {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].id == id) return i;
    return std::nullopt;
}

// The drop target of a tab: while another tab's payload hovers it, an accent bar on its left edge;
// on release the move. The payload names the dragged tab by id, found again among this frame's
// tabs: tabs may have closed or moved since the drag last refreshed it, and a dragged tab that has
// closed moves nothing. Must follow the tab's item directly (ImGui targets the last item).
void drop_target(const Painter& p, const Rect& r, std::size_t index, std::span<const Tab> tabs, TabsOutput& out,
                 const theme::Colours& c) {
    if (!ImGui::BeginDragDropTarget()) return;
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(
        drag_payload_type, ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect);
    if (payload && payload->DataSize == sizeof(std::uint64_t)) {
        std::uint64_t id = 0;
        std::memcpy(&id, payload->Data, sizeof id);
        const std::optional<std::size_t> from = index_of(tabs, id);
        if (from && *from != index) {
            p.rect_filled(Rect(r.min, {r.min.x + 2, r.max.y}), 0, c.accent);
            if (payload->IsDelivery()) out.moved = std::pair{*from, index};
        }
    }
    ImGui::EndDragDropTarget();
}

}  // namespace

std::optional<TabDrag> current_drag(Context& ctx) {
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (!payload || !payload->IsDataType(drag_payload_type)) return std::nullopt;
    const TabDrag* drag = ctx.memory().get<TabDrag>(drag_memory);
    return drag ? std::optional(*drag) : std::nullopt;
}

float tab_width(Fonts& fonts, const Tab& tab, float max_tab_width) {
    return measure(fonts, tab, max_tab_width, theme::DARK).width;
}

namespace {

// The active tab's place, and whether it changed since the last frame (the row then scrolls to it).
struct ActiveTab {
    std::optional<std::size_t> index;
    bool scroll_to = false;
};

ActiveTab active_tab(Memory& memory, Id active_key, const TabStrip& strip) {
    ActiveTab out;
    out.index = strip.active && *strip.active < strip.tabs.size() ? strip.active : std::nullopt;
    const std::uint64_t current = out.index ? strip.tabs[*out.index].id : 0;
    const std::uint64_t* stored = memory.get<std::uint64_t>(active_key);
    out.scroll_to = !stored || *stored != current;
    if (out.scroll_to) memory.put(active_key, current);
    return out;
}

// Every tab measured, the row's width and the active tab's extent along it.
struct MeasuredRow {
    std::vector<Measured> tabs;
    float content_width = 0;
    float active_left = 0, active_right = 0;
};

MeasuredRow measure_row(Fonts& fonts, const TabStrip& strip, std::optional<std::size_t> active,
                        const theme::Colours& c) {
    MeasuredRow row;
    row.tabs.reserve(strip.tabs.size());
    for (std::size_t i = 0; i < strip.tabs.size(); ++i) {
        row.tabs.push_back(measure(fonts, strip.tabs[i], strip.max_tab_width, c));
        if (active && i == *active) {
            row.active_left = row.content_width;
            row.active_right = row.content_width + row.tabs.back().width;
        }
        row.content_width += row.tabs.back().width;
    }
    return row;
}

// The row's scroll offset this frame: last frame's, moved by the wheel over the row and to the
// active tab when it changed.
float scroll_of(ImGuiID area_id, const MeasuredRow& row, float visible, const ActiveTab& active) {
    ImGuiWindow* previous = previous_scroll_area(area_id);
    float scroll = previous ? previous->Scroll.x : 0;
    const ImGuiIO& io = ImGui::GetIO();
    // The area scrolls sideways only, so the vertical wheel scrolls it too.
    const float wheel = io.MouseWheel + io.MouseWheelH;
    if (previous && wheel != 0 && GImGui->HoveredWindow == previous)
        scroll -= wheel * std::floor(std::min(65.0f, visible * 0.67f));
    if (active.index && active.scroll_to) {
        if (row.active_left < scroll || row.active_right - row.active_left > visible) scroll = row.active_left;
        else if (row.active_right > scroll + visible) scroll = row.active_right - visible;
    }
    return std::clamp(scroll, 0.0f, std::max(0.0f, row.content_width - visible));
}

// What drawing one tab needs beyond the tab itself.
struct TabPlace {
    ImGuiID bar = 0;
    std::size_t index = 0;
    bool active = false;
    bool payload_present = false;
};

// A dragged tab carries its id as the payload; the drag's memory follows its place in the row.
void offer_drag(Memory& memory, const Response& t, const Tab& tab, std::size_t index) {
    if (!t.dragged || !ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) return;
    ImGui::SetDragDropPayload(drag_payload_type, &tab.id, sizeof tab.id, ImGuiCond_Always);
    // Refreshed every frame: the index follows the tab when the row changes under the drag.
    const TabDrag* running = memory.get<TabDrag>(drag_memory);
    if (t.drag_started || !running || running->index != index) memory.put(drag_memory, TabDrag{tab.title, index});
    ImGui::EndDragDropSource();
}

// The close button after the texts, badge and dot.
Response close_button(Ui& row, const Painter& p, const Response& t, const Tab& tab, const TabPlace& place) {
    const theme::Colours& c = row.colours();
    const float cy = t.rect.centre().y;
    const Rect close_rect = Rect::from_min_size({t.rect.max.x - 6 - 20, cy - 10}, {20, 20});
    const Response close = row.interact(close_rect, tab_widget_id(place.bar, "tab-x", tab), Sense::Click);
    row.ctx().record("tab-x-" + std::to_string(place.index), close);
    if (close.hovered) p.rect_filled(close_rect, 4, c.hover);
    if (t.hovered || place.active || close.hovered)
        p.glyph(close_rect.centre(), 12, icons::x, close.hovered ? c.text : c.text_muted);
    tooltip(close, "Close (middle-click)", TooltipPlacement::below());
    return close;
}

void show_tab(Ui& row, const Painter& p, const TabStrip& strip, const Measured& m, const TabPlace& place,
              TabsOutput& out) {
    Context& ctx = row.ctx();
    const theme::Colours& c = row.colours();
    const std::size_t i = place.index;
    const Tab& tab = strip.tabs[i];
    // The widget ids come from the tab's own id, so hover, press and drag stay with the tab when
    // tabs before it close or move; tests find tabs by place.
    const Response t = row.allocate({m.width, tab_height}, strip.reorder ? Sense::ClickAndDrag : Sense::Click,
                                    tab_widget_id(place.bar, "tab", tab));
    ctx.record("tab-" + std::to_string(i), t);
    // The close button over the tab takes the pointer from it.
    ImGui::SetItemAllowOverlap();
    if (strip.reorder) offer_drag(ctx.memory(), t, tab, i);
    if (t.hovered && !place.payload_present && !place.active) p.rect_filled(t.rect, 0, c.faint);
    drop_target(p, t.rect, i, strip.tabs, out, c);
    paint_tab(p, t.rect, {tab, m, place.active, t.hovered}, c);
    const Response close = close_button(row, p, t, tab, place);
    if (t.hovered && !close.hovered) {
        const std::string text = strip.tooltip ? strip.tooltip(i) : tab.title + "\n" + tab.subtitle;
        tooltip(t, text, TooltipPlacement::below());
    }
    if (close.clicked_or_activated()) out.closed = i;
    else if (t.middle_clicked) out.closed = i;
    else if (t.clicked_or_activated()) out.clicked = i;
    out.responses.push_back(t);
}

// The tabs in a child window over `area`: ImGui gives it the scroll offset and the clip. Drawing
// it moves the parent's cursor, which is put back so the strip keeps the place it allocated.
void show_scroll_area(Ui& ui, const TabStrip& strip, const MeasuredRow& row, const ActiveTab& active, ImGuiID bar,
                      const Rect& area, Rect strip_rect, TabsOutput& out) {
    Context& ctx = ui.ctx();
    const float visible = area.width();
    const ImGuiID area_id = ImHashStr("tessel-ui-tabs-scroll", 0, bar);
    const float scroll = scroll_of(area_id, row, visible, active);
    ImGuiWindow* parent = ImGui::GetCurrentWindow();
    const ImVec2 saved_cursor = parent->DC.CursorPos;
    const ImVec2 saved_max = parent->DC.CursorMaxPos;
    ImGui::SetCursorScreenPos(area.min);
    ImGui::SetNextWindowContentSize({row.content_width, area.height()});
    ImGui::SetNextWindowScroll({scroll, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    const bool open = ImGui::BeginChild(area_id, {std::max(visible, 1.0f), area.height()}, false,
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                            ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (open && !strip.tabs.empty()) {
        Ui inner(ctx);
        inner.set_spacing({0, 0});
        inner.horizontal([&](Ui& tabs) {
            tabs.set_spacing({0, 0});
            const Painter p = tabs.painter();
            const bool payload_present = ImGui::GetDragDropPayload() != nullptr;
            for (std::size_t i = 0; i < strip.tabs.size(); ++i)
                show_tab(tabs, p, strip, row.tabs[i], {bar, i, active.index && *active.index == i, payload_present},
                         out);
        });
    }
    ImGui::EndChild();
    parent->DC.CursorPos = saved_cursor;
    parent->DC.CursorMaxPos = ImMax(saved_max, ImVec2(strip_rect.max.x, strip_rect.max.y));
}

// The button at the strip's right end with the menu of all open tabs.
void show_overflow_button(Ui& ui, const Painter& painter, const Rect& r, const TabStrip& strip,
                          std::optional<std::size_t> active, TabsOutput& out) {
    const theme::Colours& c = ui.colours();
    const Rect b({r.max.x - overflow_width, r.min.y}, r.max);
    const Response button = ui.interact(b, "tessel-ui-tabs-overflow", Sense::Click);
    const ImGuiID menu = popup::menu_below_id(button);
    painter.vline(b.min.x, b.min.y, b.max.y, Stroke{1, c.divider});
    const bool lit = button.hovered || popup::is_open(menu);
    if (lit) painter.rect_filled(Rect({b.min.x, b.min.y - 0.5f}, b.max), 0, c.hover);
    painter.glyph(b.centre(), 14, icons::chevron_down, lit ? c.text : c.text_secondary);
    tooltip(button, "All open tabs", TooltipPlacement::below());
    std::optional<std::size_t> chosen;
    popup::menu_below(
        ui, button, 0, menu_frame(c), [&](Ui& body) { open_tabs_menu(body, strip.tabs, active, chosen); },
        Anchor::End);
    if (chosen) out.clicked = chosen;
}

}  // namespace

TabsOutput show(Ui& ui, const TabStrip& strip) {
    TabsOutput out;
    Context& ctx = ui.ctx();
    const theme::Colours& c = ui.colours();
    const Response bar = ui.allocate({ui.available_width(), strip_height}, Sense::Hover, "tessel-ui-tabs");
    const Rect r = bar.rect;
    const Painter painter = ui.painter();
    painter.hline(r.min.x, r.max.x, r.max.y - 0.5f / ctx.viewport().pixels_per_point, Stroke{1, c.border});

    Memory& memory = ctx.memory();
    const Id overflow_key = Id(bar.id).with("tessel-ui-tabs-overflow");
    const bool stored_overflow = memory.get_or_insert(overflow_key, false);
    const float button_width = stored_overflow || !strip.overflow_on_demand ? overflow_width : 0;
    const ActiveTab active = active_tab(memory, Id(bar.id).with("tessel-ui-tabs-active"), strip);

    const float trailing_width = strip.trailing ? std::max(strip.trailing->width, 0.0f) : 0;
    const Rect area({r.min.x, r.min.y}, {std::max(r.min.x, r.max.x - button_width - trailing_width), r.max.y - 1});
    // Every tab is measured first: the content width decides the scroll position before the area
    // opens, so a scroll to the active tab takes effect in this frame.
    const MeasuredRow row = measure_row(ui.fonts(), strip, active.index, c);
    show_scroll_area(ui, strip, row, active, bar.id, area, r, out);

    if (strip.overflow_on_demand) {
        const bool overflowing = row.content_width > area.width() + 1;
        if (overflowing != stored_overflow) {
            memory.put(overflow_key, overflowing);
            ctx.request_discard("tab row overflow changed");
        }
    }
    if (strip.trailing && strip.trailing->body)
        ui.child(Rect({area.max.x, r.min.y}, {area.max.x + trailing_width, r.max.y}), strip.trailing->body);
    if (button_width == overflow_width) show_overflow_button(ui, painter, r, strip, active.index, out);
    return out;
}

void open_tabs_menu(Ui& ui, std::span<const Tab> tabs, std::optional<std::size_t> active,
                    std::optional<std::size_t>& selected) {
    ui.set_spacing({ui.spacing().x, 0});
    widgets::caption(ui, "Open tabs");
    const ImGuiID rows = ImGui::GetID("tessel-ui-open-tabs");
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const Tab& tab = tabs[i];
        const std::string label = tab.title + " \u00b7 " + tab.subtitle;
        ImGui::PushOverrideID(tab_widget_id(rows, "row", tab));
        const Response row = widgets::menu_item(ui, active && *active == i ? icons::check : std::string_view(tab.icon),
                                                label, std::nullopt, false, true, 2);
        ImGui::PopID();
        if (row.clicked_or_activated()) {
            selected = i;
            popup::close_current();
        }
    }
}

}  // namespace tessel_ui::chrome::tabs
