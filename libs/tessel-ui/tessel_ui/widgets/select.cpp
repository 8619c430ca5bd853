#include <tessel_ui/widgets/select.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/popup_width.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace tessel_ui::widgets {
namespace {

constexpr float select_height = 30;
constexpr float option_row_height = 28;
// Frames after opening during which the popup's scroll position is set: the first one is ImGui's
// unseen sizing frame, whose window has no size to scroll yet.
constexpr int scroll_frames = 2;

struct OpenScroll {
    float value = 0;
    int frames_left = 0;
};

// The width of the widest option's row.
float widest_row(Fonts& fonts, std::span<const std::string_view> options) {
    float widest = 0;
    for (std::string_view o : options) widest = std::max(widest, menu_item_width(fonts, o, std::nullopt, 1));
    return widest;
}

}  // namespace

Response select_option(Ui& ui, std::string_view text, bool chosen, float max_width) {
    const bool pointer_off = !ui.window()->Rect().Contains(ImGui::GetIO().MousePos);
    const RowFit fit{max_width, chosen && pointer_off && !chrome::focus_visible(ui.ctx()).value_or(false)};
    Response r = menu_item(ui, std::nullopt, text, std::nullopt, false, true, chosen ? 1 : 0, fit);
    if (!chosen) return r;
    Memory& memory = ui.ctx().memory();
    const Id flag = Id::global(select_focus_chosen_key);
    if (!memory.contains(flag)) return r;
    memory.remove(flag);
    ui.request_focus(r);
    ImGui::ScrollToRect(ui.window(), ImRect(r.rect.min, r.rect.max));
    return r;
}

bool select(Ui& ui, std::string_view label, std::span<const std::string_view> options, std::size_t& selected,
            float width) {
    const theme::Colours& c = ui.colours();
    const float w = std::isfinite(width) ? width : ui.available_width();
    Response r = ui.allocate({w, select_height}, Sense::Click, label.empty() ? std::string_view("select") : label);
    ShapeSlot slot(ui);
    const Rect& rect = r.rect;
    const float cy = rect.centre().y;
    const Painter painter = ui.painter();
    const GalleyRef label_galley = ui.fonts().layout(TextJob::simple(label, theme::medium(11), c.text_muted));
    painter.galley({rect.min.x + 10, cy - label_galley->size.y / 2}, *label_galley, c.text_muted);
    const std::string_view value = selected < options.size() ? options[selected] : std::string_view();
    const GalleyRef value_galley =
        one_line(ui.fonts(), value, FontId::monospace(12.5f), c.text, w - label_galley->size.x - 44);
    painter.galley({rect.min.x + 18 + label_galley->size.x, cy - value_galley->size.y / 2}, *value_galley, c.text);
    painter.glyph({rect.max.x - 14, cy}, 12, icons::chevron_down, c.text_secondary);

    const ImGuiID popup_id = ImHashStr("tessel-ui-select-popup", 0, r.id);
    const Id scroll_id = Id(r.id).with("tessel-ui-select-scroll");
    Memory& memory = ui.ctx().memory();
    if (popup::toggle(ui, r, popup_id)) {
        memory.put(Id::global(select_focus_chosen_key), true);
        memory.put(scroll_id, OpenScroll{0, scroll_frames});
    }
    const bool open = popup::is_open(popup_id);
    field_frame(ui, slot, rect, c, open || r.has_focus, false);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (!open) {
        memory.remove(scroll_id);
        return false;
    }

    // The popup puts the selected row exactly over the field: 1 point of border and 4 of margin
    // above the first row, 28 points per row. Early rows of a late index would then lie above the
    // window, so the popup is kept on the screen and scrolls when it is taller than the screen.
    const chrome::Frame frame = chrome::menu_frame(c);
    const float chrome_height = frame.inner_margin.vertical() + 2 * frame.stroke.width;
    const float list_height = option_row_height * float(options.size());
    const float wanted_top = cy - option_row_height / 2 - frame.inner_margin.top - option_row_height * float(selected) -
                             frame.stroke.width;
    const Rect screen = ui.ctx().screen_rect();
    const float popup_height = std::min(list_height + chrome_height, screen.height());
    const float top = std::clamp(wanted_top, screen.min.y, std::max(screen.min.y, screen.max.y - popup_height));
    const bool scrolls = list_height + chrome_height > screen.height();
    // As wide as the field or the widest option, whichever is wider, but never wider than the
    // screen: there the options are cut so that every check mark stays in view.
    const float side_chrome = frame.inner_margin.horizontal() + 2 * frame.stroke.width +
                              (scrolls ? ImGui::GetStyle().ScrollbarSize : 0);
    const float content_width =
        std::max(0.0f, std::min(std::max(w - 9, widest_row(ui.fonts(), options)), screen.width() - side_chrome));
    const float popup_width = content_width + side_chrome;
    const float left = std::clamp(rect.min.x - 1, screen.min.x, std::max(screen.min.x, screen.max.x - popup_width));
    if (OpenScroll* s = memory.get<OpenScroll>(scroll_id); s && s->frames_left > 0) {
        // Scrolled so that the selected row is over the field where the screen allows it.
        const float max_scroll = std::max(0.0f, list_height + chrome_height - popup_height);
        ImGui::SetNextWindowScroll({-1.0f, std::clamp(top - wanted_top, 0.0f, max_scroll)});
        --s->frames_left;
    }
    next_popup_max_size({popup_width, popup_height});

    bool picked = false;
    popup::show_at(ui, popup_id, {left, top}, frame, [&](Ui& body) {
        body.set_spacing({body.spacing().x, 0});
        body.allocate({content_width, 0}, Sense::Hover);  // the popup is at least as wide as the field
        for (std::size_t i = 0; i < options.size(); ++i) {
            ImGui::PushID(int(i));
            const Response row = select_option(body, options[i], i == selected, content_width);
            ImGui::PopID();
            if (!row.clicked_or_activated()) continue;
            if (i != selected) {
                selected = i;
                picked = true;
            }
            popup::close_current();
        }
    });
    return picked;
}

bool select(Ui& ui, std::string_view label, std::span<const std::string> options, std::size_t& selected, float width) {
    std::vector<std::string_view> views(options.begin(), options.end());
    return select(ui, label, std::span<const std::string_view>(views), selected, width);
}

}  // namespace tessel_ui::widgets
