#include "frame/dialogs/unsaved_prompt.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::frame {

namespace {

constexpr std::string_view unsaved_prompt_id = "hvx-unsaved";
constexpr float dialog_width = 440;

bool button(tessel_ui::Ui& ui, std::string_view label, tessel_ui::widgets::ButtonKind kind) {
    tessel_ui::widgets::ButtonSpec spec;
    spec.label = label;
    spec.kind = kind;
    return tessel_ui::widgets::button(ui, spec).clicked_or_activated();
}

// The step the question holds back, as the question names it.
std::string_view going_on(Replacement then) {
    switch (then) {
    case Replacement::OpenedFile: return "opening another project";
    case Replacement::NewProject: return "starting a new project";
    case Replacement::CloseWindow: break;
    }
    return "closing Halvex";
}

}  // namespace

AppAction replacement_action(Replacement then) {
    switch (then) {
    case Replacement::OpenedFile: return act::OpenProject{.discard_changes = true};
    case Replacement::NewProject: return act::NewProject{.discard_changes = true};
    case Replacement::CloseWindow: break;
    }
    return act::CloseWindow{};
}

void show_unsaved_prompt(std::optional<UnsavedPrompt>& record, std::optional<Replacement>& after_save,
                         const project::Project& project, std::vector<AppAction>& out, tessel_ui::Context& ctx) {
    if (!record) return;
    const UnsavedPrompt prompt = *record;
    enum class Answer { None, Save, Discard, Cancel } answer = Answer::None;
    const bool edits_only = prompt.then == Replacement::CloseWindow && (!project.dirty || prompt.project_let_go);
    const std::string question =
        edits_only ? std::string("Maps have edits that were not saved in their tabs. Close Halvex without them?")
                   : ::fmt::format("{} has changes that were not saved. Save them before {}?", project.file_name(),
                                   going_on(prompt.then));
    const bool dismissed = show_dialog(
        ctx, {unsaved_prompt_id, "Unsaved changes", tessel_ui::icons::alert_triangle, dialog_width},
        [&](tessel_ui::Ui& body) {
            tessel_ui::widgets::paragraph(body, question, tessel_ui::FontId::proportional(12),
                                          body.colours().text_secondary);
        },
        [&](tessel_ui::Ui& footer) {
            using tessel_ui::widgets::ButtonKind;
            if (!edits_only && button(footer, "Save", ButtonKind::Primary)) answer = Answer::Save;
            if (button(footer, "Discard", ButtonKind::Danger)) answer = Answer::Discard;
            if (button(footer, "Cancel", ButtonKind::Default)) answer = Answer::Cancel;
        });
    if (answer == Answer::None && !dismissed) return;
    record.reset();
    forget_dialog(ctx, unsaved_prompt_id);
    if (answer == Answer::Save) {
        // The save may need a file dialog first; the replacement follows only a save that worked.
        after_save = prompt.then;
        out.push_back(act::SaveProject{});
    } else if (answer == Answer::Discard) {
        if (prompt.then == Replacement::CloseWindow)
            out.push_back(act::CloseWindow{.project_let_go = true, .edits_let_go = edits_only});
        else out.push_back(replacement_action(prompt.then));
    }
}

}  // namespace halvex::frame
