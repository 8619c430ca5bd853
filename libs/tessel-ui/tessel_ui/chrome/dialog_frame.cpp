#include <tessel_ui/chrome/dialog_frame.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/icon_button.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tessel_ui::chrome {

namespace {

constexpr float header_height = 48;
constexpr float footer_height = 56;
constexpr float body_inset = 22;     // the body is 44 points narrower than the frame
constexpr float body_padding = 16;   // above and below the body
constexpr float first_guess = 120;   // the body's height before it was ever measured

struct Kept {
    float body_height = first_guess;
    bool focused = false;
    bool press_on_backdrop = false;
};

tessel_ui::Id kept_id(std::string_view id) { return tessel_ui::Id::global(id).with("hvx-dialog-frame"); }

constexpr ImGuiWindowFlags layer_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNavInputs |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

bool show_dialog(tessel_ui::Context& ctx, const DialogFrame& dialog, const std::function<void(tessel_ui::Ui&)>& body,
                 const std::function<void(tessel_ui::Ui&)>& footer) {
    ImGuiContext& g = *GImGui;
    const tessel_ui::theme::Colours& c = ctx.colours();
    Kept& kept = ctx.memory().get_or_insert(kept_id(dialog.id), Kept{});
    const std::string id(dialog.id);

    const tessel_ui::Rect screen = ctx.screen_rect();
    const float width = std::max(0.0f, std::min(dialog.width, screen.width() - 32));
    const float height = header_height + 1 + body_padding * 2 + kept.body_height + 1 + footer_height;
    const tessel_ui::Rect outer = tessel_ui::Rect::from_min_size(
        {screen.centre().x - width / 2, std::max(screen.min.y + 16, screen.centre().y - height / 2)}, {width, height});

    bool close = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));

    // The backdrop takes the pointer from everything below; a click that starts and ends on it
    // closes the dialog.
    ImGui::SetNextWindowPos(screen.min);
    ImGui::SetNextWindowSize(screen.size());
    ImGui::Begin((id + "##backdrop").c_str(), nullptr, layer_flags | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    tessel_ui::Painter(ImGui::GetWindowDrawList(), ctx, screen).rect_filled(screen, 0, c.overlay);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(0))
        kept.press_on_backdrop = ImGui::IsWindowHovered() && !outer.contains(io.MouseClickedPos[0]);
    if (kept.press_on_backdrop && ImGui::IsMouseReleased(0)) {
        close = ImGui::IsWindowHovered() && !outer.contains(io.MousePos);
        kept.press_on_backdrop = false;
    }
    ImGui::End();

    ImGui::SetNextWindowPos(outer.min);
    ImGui::SetNextWindowSize(outer.size());
    ImGui::Begin(id.c_str(), nullptr, layer_flags);
    ImGui::PopStyleVar(3);
    ImGuiWindow* panel = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(panel);
    if (!kept.focused) {
        ImGui::FocusWindow(panel);
        kept.focused = true;
    }
    const bool holds_keyboard = g.NavWindow && g.NavWindow->RootWindow == panel;
    if (holds_keyboard && g.OpenPopupStack.empty() && ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Escape))
        close = true;

    const tessel_ui::Painter painter(ImGui::GetWindowDrawList(), ctx, screen);
    tessel_ui::chrome::Frame frame;
    frame.fill = c.popup;
    frame.stroke = {1, c.border};
    frame.rounding = 10;
    frame.shadow = c.shadow;
    frame.paint(painter, outer);

    tessel_ui::Ui ui(ctx);
    // Header: icon, title, close button; a line below.
    const tessel_ui::Rect header({outer.min.x, outer.min.y}, {outer.max.x, outer.min.y + header_height});
    painter.glyph({header.min.x + body_inset + 8, header.centre().y}, 16, dialog.icon, dialog.icon_colour.value_or(c.link));
    const tessel_ui::GalleyRef title =
        ctx.fonts().layout(tessel_ui::TextJob::simple(dialog.title, tessel_ui::theme::semibold(15), c.text));
    painter.galley({header.min.x + body_inset + 26, header.centre().y - title->size.y / 2}, *title, c.text);
    ui.child(tessel_ui::Rect({header.max.x - 14 - 28, header.centre().y - 14}, {header.max.x - 14, header.centre().y + 14}),
             [&](tessel_ui::Ui& corner) {
                 if (tessel_ui::widgets::icon_button(corner, tessel_ui::icons::x, "Close", 28).clicked_or_activated())
                     close = true;
             });
    painter.hline(outer.min.x, outer.max.x, header.max.y + 0.5f, {1, c.border});

    // Body, measured for the next frame's height.
    const float body_top = header.max.y + 1 + body_padding;
    const tessel_ui::Rect body_area({outer.min.x + body_inset, body_top},
                                {outer.max.x - body_inset, body_top + std::max(kept.body_height, 4096.0f)});
    float measured = kept.body_height;
    ui.child(body_area, [&](tessel_ui::Ui& inner) {
        inner.vertical([&](tessel_ui::Ui& column) {
            column.set_spacing({8, 12});
            body(column);
            measured = column.min_rect().height();
        });
    });
    if (std::abs(measured - kept.body_height) > 0.5f) {
        kept.body_height = measured;
        ctx.request_discard("the dialog's body changed its height");
    }

    // Footer, right to left.
    const float footer_top = outer.max.y - footer_height;
    painter.hline(outer.min.x, outer.max.x, footer_top - 0.5f, {1, c.border});
    // The buttons (28 points high) centred in the footer's height.
    const float button_top = footer_top + (footer_height - 28) / 2;
    ui.child(tessel_ui::Rect({outer.min.x + 18, button_top}, {outer.max.x - 14, button_top + 28}), [&](tessel_ui::Ui& inner) {
        inner.right_to_left([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            footer(row);
        });
    });
    ImGui::End();
    return close;
}

void forget_dialog(tessel_ui::Context& ctx, std::string_view id) { ctx.memory().remove(kept_id(id)); }

}  // namespace tessel_ui::chrome
