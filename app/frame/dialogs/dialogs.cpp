// App::show_dialogs: the dialog layer drawn over the window once per frame, after the central area:
// the new-connection chooser, the site prompt, the tag editor, the pair editor, the delete
// confirmation, the connections transfer dialog, every plug-in's dialogs, the command palette, the
// path prompt of a desktop without a file dialog and the toast. Each is a modal of its own, so a later
// one lies above an earlier one.
#include "frame/app.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/path_prompt.hpp"
#include "frame/dialogs/protocol_picker.hpp"
#include "frame/slots.hpp"
#include "frame/toast_slot.hpp"

#include "app_helpers/colour.hpp"

#include <tessel_ui/screen_window.hpp>

#include <string_view>
#include <utility>

namespace halvex::frame {

void App::show_dialogs(tessel_ui::Context& ctx) {
    // Dialogs closed by a project opened or made new open again with fresh frames.
    if (std::exchange(dialogs_.project_dialogs_closed, false))
        for (const std::string_view id : {site_prompt_id, tag_dialog_id, pair_dialog_id, delete_prompt_id})
            forget_dialog(ctx, id);

    // The application's own dialogs, each a modal of its own, below the plug-ins' dialogs.
    show_protocol_picker(picker_, registry_, actions_, ctx);
    show_site_prompt(dialogs_.site, project_, actions_, ctx);
    show_tag_dialog(dialogs_.tag, registry_, project_, [this] { return shell_ctx(); }, actions_, ctx);
    show_pair_dialog(dialogs_.pair, project_, actions_, ctx);
    show_delete_prompt(dialogs_.deleting, project_, actions_, ctx);
    show_transfer_dialog(dialogs_.transfer, file_dialog_busy(), actions_, ctx);
    show_unsaved_prompt(dialogs_.unsaved, dialogs_.after_save, project_, actions_, ctx);

    // The plug-ins' dialogs see the connection ids of the list as it stands now.
    remember_connection_ids();
    tessel_ui::overlay_window(ctx, "hvx-dialogs", ctx.screen_rect(), [&](tessel_ui::Ui& ui) {
        for (const auto& plugin : registry_.plugins()) {
            PluginCtx shell = shell_ctx();
            plugin->show_dialogs(shell, ui);
        }
        if (palette_.open) frame::palette(palette_, registry_, actions_, ui);
    });
    // Asked for by a file dialog of the shell or of a plug-in, so above all of them.
    show_path_prompt(dialogs_.path, *services_.prompts, services_.home, ctx);

    if (notice_) {
        tessel_ui::widgets::toast::Toast toast;
        toast.title = std::move(notice_->title);
        if (!notice_->body.empty()) toast.body = std::move(notice_->body);
        toast.icon = std::move(notice_->icon);
        if (const auto accent = toast_accent(notice_->kind, ctx.dark(), toast.icon))
            toast.colour = tessel_ui::Colour::argb(*accent);
        toast.shown_at = ctx.time();
        toast_->toast = std::move(toast);
        notice_.reset();
    }
    if (toast_->toast) {
        tessel_ui::widgets::toast::show(ctx, *toast_->toast);
        if (toast_->toast->state == tessel_ui::widgets::toast::ToastState::Finished) toast_->toast.reset();
    }
}

}  // namespace halvex::frame
