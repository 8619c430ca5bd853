// The question asked before the open project is replaced, or the window closed, while it holds
// changes that were not saved: Save (then go on), Discard (go on without saving) or Cancel (keep
// the project as it is). Before the window closes with a saved project while a plug-in holds edits
// made in its own tabs (a register or topic map), the question is about those: they are saved in
// their tabs, so it offers only Discard (close without them) and Cancel.
// Its state lives in `AppDialogs::unsaved` while it is open; the dialog layer draws it every frame.
#pragma once

#include "project/project.hpp"

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

// What replaces the project once the user let it go (closing the window leaves no project).
enum class Replacement : std::uint8_t { OpenedFile, NewProject, CloseWindow };

struct UnsavedPrompt {
    Replacement then = Replacement::OpenedFile;
    bool project_let_go = false;  // closing: the project's changes were discarded, the edits are asked about
};

// The action that goes on with the replacement without asking again.
AppAction replacement_action(Replacement then);

// The prompt's turn in the dialog layer: draws it while `record` holds it and queues what the answer
// asks for on `out`; a save remembers in `after_save` what waits for it. The question names the file
// of `project`.
void show_unsaved_prompt(std::optional<UnsavedPrompt>& record, std::optional<Replacement>& after_save,
                         const project::Project& project, std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame
