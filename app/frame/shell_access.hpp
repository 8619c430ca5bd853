// The door through which the shell's own steps that are not views change, at once, state the views
// only read: the start scene (start_scene.cpp) and the file dialogs' answers (jobs.cpp,
// transfer_jobs.cpp). Views and dialogs never include this header: they write the record they are
// handed and ask for everything else, the dialogs' commits too, through the action queue. Who else
// writes the shell's state is found by looking for this header's includes.
#pragma once

#include "frame/app.hpp"

namespace halvex::frame {

struct ShellAccess {
    static project::Project& project(App& app) { return app.project_; }
    static SidePanelState& side(App& app) { return app.side_; }
    static ExplorerState& explorer(App& app) { return app.explorer_; }
    static ProtocolPickerState& picker(App& app) { return app.picker_; }
    static FusionState& fusion(App& app) { return app.fusion_; }
    static AppDialogs& dialogs(App& app) { return app.dialogs_; }
};

}  // namespace halvex::frame
