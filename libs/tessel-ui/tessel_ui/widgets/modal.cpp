#include <tessel_ui/widgets/modal.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/icon_button.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {
namespace {

constexpr float title_height = 48;
constexpr float footer_height = 56;

// What a modal keeps between frames: its body's height (known one frame late) and whether it has
// taken the keyboard and the backdrop press.
struct Kept {
    float body_height = 120;
    bool focused = false;
    bool press_on_backdrop = false;
};

tessel_ui::Id kept_id(const std::string& id) { return tessel_ui::Id::global(id).with("tessel-ui-modal"); }

// Whether the popup `window` was begun inside `panel`: in the panel, one of its child windows, or a
// popup begun there in turn.
bool opened_from(const ImGuiWindow& window, const ImGuiWindow* panel) {
    for (const ImGuiWindow* w = window.ParentWindow; w; w = w->ParentWindow)
        if (w->RootWindow == panel) return true;
    return false;
}

// ImGui brings a popup to the front only in the frame it appears. The panel, brought there every
// frame, would cover the drop-down lists and menus of its own pages from their second frame on: the
// pointer would reach the panel through them and a click close them unpicked. They go back over it
// in the order they were opened (a list opened from a menu over that menu), before the body runs,
// so that a dialog drawn later (a confirmation, from the body or after it) still lies over them.
void raise_popups_opened_from(ImGuiWindow* panel) {
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
        if (popup.Window && opened_from(*popup.Window, panel)) ImGui::BringWindowToDisplayFront(popup.Window);
}

constexpr ImGuiWindowFlags layer_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNavInputs |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

bool show_modal(tessel_ui::Context& ctx, const ModalSpec& spec, const ModalParts& parts) {
    ImGuiContext& g = *GImGui;
    ctx.modal_shown();
    const tessel_ui::theme::Colours& c = ctx.colours();
    Kept& kept = ctx.memory().get_or_insert(kept_id(spec.id), Kept{});
    const tessel_ui::Rect screen = ctx.screen_rect();
    const float width = std::max(0.0f, std::min(spec.max_width, screen.width() - 32));
    const float height = title_height + 1 + spec.body_inset_y * 2 + kept.body_height + 1 + footer_height;
    const tessel_ui::Rect outer = tessel_ui::Rect::from_min_size(
        {screen.centre().x - width / 2, std::max(screen.min.y + 16, screen.centre().y - height / 2)}, {width, height});

    bool close = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));

    // The backdrop takes the pointer from everything under it; a press and release on it closes.
    ImGui::SetNextWindowPos(screen.min);
    ImGui::SetNextWindowSize(screen.size());
    ImGui::Begin((spec.id + "##backdrop").c_str(), nullptr, layer_flags | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    tessel_ui::Painter(ImGui::GetWindowDrawList(), ctx, screen).rect_filled(screen, 0, c.overlay);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(0)) kept.press_on_backdrop = ImGui::IsWindowHovered() && !outer.contains(io.MouseClickedPos[0]);
    if (kept.press_on_backdrop && ImGui::IsMouseReleased(0)) {
        close = ImGui::IsWindowHovered() && !outer.contains(io.MousePos);
        kept.press_on_backdrop = false;
    }
    ImGui::End();

    ImGui::SetNextWindowPos(outer.min);
    ImGui::SetNextWindowSize(outer.size());
    ImGui::Begin(spec.id.c_str(), nullptr, layer_flags);
    ImGui::PopStyleVar(3);
    ImGuiWindow* panel = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(panel);
    raise_popups_opened_from(panel);
    if (!kept.focused) {
        ImGui::FocusWindow(panel);
        kept.focused = true;
    }
    const bool holds_keyboard = g.NavWindow && g.NavWindow->RootWindow == panel;
    if (holds_keyboard && g.OpenPopupStack.empty() && ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Escape))
        close = true;

    const tessel_ui::Painter painter(ImGui::GetWindowDrawList(), ctx, screen);
    tessel_ui::chrome::Frame frame;
    frame.fill = spec.popup_fill ? c.popup : c.panel;
    frame.stroke = {1, c.border};
    frame.rounding = 10;
    frame.shadow = c.shadow;
    frame.paint(painter, outer);

    tessel_ui::Ui ui(ctx);
    const tessel_ui::Rect title({outer.min.x, outer.min.y}, {outer.max.x, outer.min.y + title_height});
    ui.child(tessel_ui::Rect({title.min.x + spec.title_inset, title.min.y}, {title.max.x - spec.close_inset - 38, title.max.y}), [&](tessel_ui::Ui& area) {
        area.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            // A strut of the bar's height centres the title's items on it.
            row.allocate({0, title_height}, tessel_ui::Sense::Hover);
            parts.title(row);
        });
    });
    ui.child(tessel_ui::Rect({title.max.x - spec.close_inset - 28, title.centre().y - 14}, {title.max.x - spec.close_inset, title.centre().y + 14}),
             [&](tessel_ui::Ui& corner) {
                 if (tessel_ui::widgets::icon_button(corner, tessel_ui::icons::x, "Close", 28).clicked_or_activated())
                     close = true;
             });
    painter.hline(outer.min.x, outer.max.x, title.max.y + 0.5f, {1, c.border});

    const float body_top = title.max.y + 1 + spec.body_inset_y;
    const tessel_ui::Rect body_area({outer.min.x + spec.body_inset_x, body_top},
                                    {outer.max.x - spec.body_inset_x, body_top + std::max(kept.body_height, 4096.0f)});
    float measured = kept.body_height;
    ui.child(body_area, [&](tessel_ui::Ui& inner) {
        inner.vertical([&](tessel_ui::Ui& column) {
            parts.body(column);
            measured = column.min_rect().height();
        });
    });
    if (std::abs(measured - kept.body_height) > 0.5f) {
        kept.body_height = measured;
        ctx.request_discard("the dialog's body changed its height");
    }

    const float footer_top = outer.max.y - footer_height;
    painter.hline(outer.min.x, outer.max.x, footer_top - 0.5f, {1, c.border});
    const float button_top = footer_top + (footer_height - 28) / 2;
    ui.child(tessel_ui::Rect({outer.min.x + 18, button_top}, {outer.max.x - 14, button_top + 28}), [&](tessel_ui::Ui& inner) {
        inner.right_to_left([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            parts.footer(row);
        });
    });
    ImGui::End();
    return close;
}

void forget_modal(tessel_ui::Context& ctx, const std::string& id) { ctx.memory().remove(kept_id(id)); }

}  // namespace tessel_ui::widgets
