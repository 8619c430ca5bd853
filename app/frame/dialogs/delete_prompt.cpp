#include "frame/dialogs/delete_prompt.hpp"

#include "frame/shell_access.hpp"
#include "frame/dialogs/app_dialog.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

using fusion::edit::DeletePair;
using fusion::edit::DeleteTag;
using fusion::edit::DeleteTarget;

constexpr std::string_view dialog_id = "hvx-confirm-delete";

std::string tag_deleted_detail(const std::string& id, std::size_t pairs) {
    if (pairs == 0) return fmt::format("{} · Ctrl S saves the project", id);
    if (pairs == 1) return fmt::format("{} and the pair that used it · Ctrl S saves the project", id);
    return fmt::format("{} and the {} pairs that used it · Ctrl S saves the project", id, pairs);
}

}  // namespace

void confirm_delete(App& app, const DeleteTarget& target) {
    FusionState& fusion = ShellAccess::fusion(app);
    const auto& pairs = app.project().pairs;
    auto pair_gone = [&](const std::string& id) {
        return std::none_of(pairs.begin(), pairs.end(), [&](const project::ProjectPair& p) { return p.id == id; });
    };
    if (const auto* tag = std::get_if<DeleteTag>(&target)) {
        const std::optional<std::size_t> removed = fusion::edit::delete_tag(ShellAccess::project(app), tag->id);
        if (!removed) return;
        if (fusion.selected == tag->id) fusion.selected.reset();
        if (fusion.selected_pair && pair_gone(*fusion.selected_pair)) fusion.selected_pair.reset();
        fusion.tag_history.erase(tag->id);
        fusion.pair_results.reset();
        app.notify(Notice{"Tag deleted", tag_deleted_detail(tag->id, *removed), std::string(tessel_ui::icons::trash_2),
                          Tone::Good});
        return;
    }
    const std::string& id = std::get<DeletePair>(target).id;
    if (!fusion::edit::delete_pair(ShellAccess::project(app), id)) return;
    if (fusion.selected_pair == id) fusion.selected_pair.reset();
    fusion.pair_results.reset();
    app.notify(Notice{"Pair deleted", fmt::format("{} · Ctrl S saves the project", id),
                      std::string(tessel_ui::icons::trash_2), Tone::Good});
}

void show_delete_prompt(std::optional<DeleteTarget>& record, App& app, tessel_ui::Context& ctx) {
    if (!record) return;
    DeleteTarget target = std::move(*record);
    record.reset();
    const std::optional<fusion::edit::DeleteTexts> texts = fusion::edit::delete_texts(app.project(), target);
    if (!texts) {
        forget_dialog(ctx, dialog_id);
        return;  // deleted or renamed meanwhile: nothing left to ask about
    }
    bool confirmed = false;
    bool cancel = false;
    const bool dismissed = show_dialog(
        ctx, {dialog_id, texts->title, tessel_ui::icons::alert_triangle, 460, ctx.colours().bad},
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
        confirm_delete(app, target);
        forget_dialog(ctx, dialog_id);
        return;
    }
    if (cancel || dismissed) {
        forget_dialog(ctx, dialog_id);
        return;
    }
    record = std::move(target);
}

}  // namespace halvex::frame
