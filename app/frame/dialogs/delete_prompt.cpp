#include "frame/dialogs/delete_prompt.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <utility>
#include <variant>

namespace halvex::frame {

namespace {

using fusion::edit::DeletePair;
using fusion::edit::DeleteTag;
using fusion::edit::DeleteTarget;

}  // namespace

AppAction delete_action(DeleteTarget target) {
    if (auto* tag = std::get_if<DeleteTag>(&target)) return act::DeleteTag{std::move(tag->id)};
    return act::DeletePair{std::move(std::get<DeletePair>(target).id)};
}

void show_delete_prompt(std::optional<DeleteTarget>& record, const project::Project& project,
                        std::vector<AppAction>& out, tessel_ui::Context& ctx) {
    if (!record) return;
    DeleteTarget target = std::move(*record);
    record.reset();
    const std::optional<fusion::edit::DeleteTexts> texts = fusion::edit::delete_texts(project, target);
    if (!texts) {
        forget_dialog(ctx, delete_prompt_id);
        return;  // deleted or renamed meanwhile: nothing left to ask about
    }
    bool confirmed = false;
    bool cancel = false;
    const bool dismissed = show_dialog(
        ctx, {delete_prompt_id, texts->title, tessel_ui::icons::alert_triangle, 460, ctx.colours().bad},
        [&](tessel_ui::Ui& body) {
            const tessel_ui::theme::Colours& c = body.colours();
            tessel_ui::widgets::paragraph(body, texts->question, tessel_ui::FontId::proportional(13), c.text);
            tessel_ui::widgets::paragraph(body, texts->detail, tessel_ui::FontId::proportional(12), c.text_secondary);
            tessel_ui::widgets::paragraph(body, "Ctrl S saves the project; until then the file is unchanged.",
                                          tessel_ui::FontId::proportional(12), c.text_muted);
        },
        [&](tessel_ui::Ui& footer) {
            tessel_ui::widgets::ButtonSpec danger;
            danger.label = texts->title;
            danger.kind = tessel_ui::widgets::ButtonKind::Danger;
            if (tessel_ui::widgets::button(footer, danger).clicked_or_activated()) confirmed = true;
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel = true;
        });
    if (confirmed) {
        out.push_back(delete_action(std::move(target)));
        forget_dialog(ctx, delete_prompt_id);
        return;
    }
    if (cancel || dismissed) {
        forget_dialog(ctx, delete_prompt_id);
        return;
    }
    record = std::move(target);
}

}  // namespace halvex::frame
