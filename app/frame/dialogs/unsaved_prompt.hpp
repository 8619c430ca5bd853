// The question asked before the open project is replaced while it holds changes that were not
// saved: Save (then go on), Discard (go on without saving) or Cancel (keep the project as it is).
// Its state lives in `AppDialogs::unsaved` while it is open; the dialog layer draws it every frame.
#pragma once

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <optional>

namespace halvex::frame {

class App;

// What replaces the project once the user let it go.
enum class Replacement : std::uint8_t { OpenedFile, NewProject };

struct UnsavedPrompt {
    Replacement then = Replacement::OpenedFile;
};

// The action that goes on with the replacement without asking again.
void queue_replacement(App& app, Replacement then);

// The prompt's turn in the dialog layer: draws it while `record` holds it and queues what the answer
// asks for; a save remembers in `after_save` what waits for it.
void show_unsaved_prompt(std::optional<UnsavedPrompt>& record, std::optional<Replacement>& after_save, App& app,
                         tessel_ui::Context& ctx);

}  // namespace halvex::frame
