// App::show_dialogs: the dialog layer drawn over the window once per frame, after the central area:
// the site prompt, the connections transfer dialog, every plug-in's dialogs, the command palette and
// the toast.
#include "frame/app.hpp"
#include "frame/dialogs/protocol_picker.hpp"
#include "frame/slots.hpp"
#include "frame/toast_slot.hpp"

#include "app_helpers/colour.hpp"

#include <imgui.h>

namespace halvex::frame {

void App::show_dialogs(tessel_ui::Context& ctx) {
    // The application's own dialogs, each a modal of its own, below the plug-ins' dialogs.
    show_site_prompt(*this, ctx);
    show_transfer_dialog(*this, ctx);

    const tessel_ui::Rect screen = ctx.screen_rect();
    ImGui::SetNextWindowPos(screen.min);
    ImGui::SetNextWindowSize(screen.size());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("hvx-dialogs", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    {
        tessel_ui::Ui ui(ctx);
        for (const auto& plugin : registry.plugins()) {
            PluginCtx shell = shell_ctx();
            plugin->show_dialogs(shell, ui);
        }
        protocol_picker(*this, ui);
        if (palette.open) frame::palette(palette, registry, actions, ui);
    }
    ImGui::End();
    ImGui::PopStyleVar();

    if (notice) {
        tessel_ui::widgets::toast::Toast toast;
        toast.title = std::move(notice->title);
        if (!notice->body.empty()) toast.body = std::move(notice->body);
        toast.icon = std::move(notice->glyph);
        if (const auto accent = toast_accent(notice->kind, ctx.dark(), toast.icon))
            toast.colour = tessel_ui::Colour::argb(*accent);
        toast.shown_at = ctx.time();
        toast_->toast = std::move(toast);
        notice.reset();
    }
    if (toast_->toast) {
        tessel_ui::widgets::toast::show(ctx, *toast_->toast);
        if (toast_->toast->state == tessel_ui::widgets::toast::ToastState::Finished) toast_->toast.reset();
    }
}

}  // namespace halvex::frame
