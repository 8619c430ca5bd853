#include "frame/dialogs/path_prompt.hpp"

#include "frame/dialogs/app_dialog.hpp"

#include <hvx_core/utf8.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <limits>
#include <system_error>
#include <utility>

namespace halvex::frame {

namespace {

// The field. True when Enter took the focus from it this frame.
bool path_row(tessel_ui::Ui& ui, PathPromptDialog& dialog) {
    const tessel_ui::Response field = tessel_ui::widgets::text_input(
        ui, dialog.path, "/home/me/file", true, std::numeric_limits<float>::infinity(), false, dialog.error.has_value());
    const tessel_ui::KeyEvents& keys = ui.ctx().keys();
    const bool entered = tessel_ui::last_item_edit_ended() &&
                         (keys.pressed(tessel_ui::Key::Enter) || keys.pressed(tessel_ui::Key::KeypadEnter));
    // The prompt opens ready for typing.
    if (field.has_focus) dialog.focused = true;
    else if (!dialog.focused && !entered) tessel_ui::focus_last_item();
    return entered;
}

std::string lead_text(const FileRequest& request) {
    return request.save() ? "This desktop has no file dialog. Type the full path to save to."
                          : "This desktop has no file dialog. Type the full path of the file to open.";
}

}  // namespace

PathPromptDialog open_path_prompt(const files::PathPrompts::Asked& asked, const std::optional<std::filesystem::path>& home) {
    PathPromptDialog dialog;
    dialog.id = asked.id;
    dialog.request = asked.request;
    dialog.path = files::prompt_text(asked.request, home);
    return dialog;
}

std::optional<std::filesystem::path> submit_path(PathPromptDialog& dialog) {
    hvx_core::Result<std::filesystem::path> path = files::check_prompted_path(dialog.request, dialog.path);
    if (!path) {
        dialog.error = path.error();
        dialog.replace.reset();
        return std::nullopt;
    }
    std::error_code ec;
    const std::string shown = hvx_core::utf8::lossy(path->native());
    if (dialog.request.save() && std::filesystem::exists(std::filesystem::symlink_status(*path, ec)) &&
        dialog.replace != shown) {
        dialog.error.reset();
        dialog.replace = shown;
        return std::nullopt;
    }
    return std::move(*path);
}

void show_path_prompt(std::optional<PathPromptDialog>& record, files::PathPrompts& prompts,
                      const std::optional<std::filesystem::path>& home, tessel_ui::Context& ctx) {
    const std::optional<files::PathPrompts::Asked> asked = prompts.front();
    if (!asked) {
        if (record) forget_dialog(ctx, path_prompt_id);
        record.reset();
        return;
    }
    if (!record || record->id != asked->id) {
        if (record) forget_dialog(ctx, path_prompt_id);
        record = open_path_prompt(*asked, home);
    }
    PathPromptDialog& dialog = *record;
    const bool save = dialog.request.save();
    bool submit = false;
    bool cancel_clicked = false;
    const bool dismissed = show_dialog(
        ctx, {path_prompt_id, dialog.request.title, save ? tessel_ui::icons::save : tessel_ui::icons::folder_open, 520},
        [&](tessel_ui::Ui& body) {
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
            tessel_ui::widgets::paragraph(body, lead_text(dialog.request), font, c.text_muted);
            if (path_row(body, dialog)) submit = true;
            if (dialog.error) tessel_ui::widgets::paragraph(body, *dialog.error, font, c.bad);
            else if (dialog.replace)
                tessel_ui::widgets::paragraph(body, fmt::format("{} exists. Save again to replace it.", *dialog.replace),
                                              font, c.warn);
        },
        [&](tessel_ui::Ui& footer) {
            tessel_ui::widgets::ButtonSpec confirm;
            confirm.label = save ? (dialog.replace ? "Replace" : "Save") : "Open";
            confirm.kind = tessel_ui::widgets::ButtonKind::Primary;
            if (tessel_ui::widgets::button(footer, confirm).clicked_or_activated()) submit = true;
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel_clicked = true;
        });
    std::optional<std::filesystem::path> chosen;
    if (submit) chosen = submit_path(dialog);
    if (!chosen && !dismissed && !cancel_clicked) return;
    prompts.answer(dialog.id, std::move(chosen));
    forget_dialog(ctx, path_prompt_id);
    record.reset();
}

}  // namespace halvex::frame
