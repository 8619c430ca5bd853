// The files the plug-in reaches through the application: the maps folder, which is the open
// project's "maps" folder (seeded with copies of the default folder's maps) or the default one
// without a project, and the shell's file chooser and path prompts that the Open and Save dialogs
// run, lent with the first frame's host context and kept from then on.
#pragma once

#include <mb_ui/plugin/files.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/repaint.hpp>

#include <filesystem>
#include <memory>
#include <optional>

namespace mb_ui::plugin {

class HostFiles {
public:
    explicit HostFiles(std::filesystem::path default_maps_dir) : default_maps_dir_(std::move(default_maps_dir)) {}

    // Takes the chooser and the prompts from the host context unless already lent.
    void borrow(const halvex::PluginCtx& ctx);
    // What the Open and Save dialogs run, waking the window with `repaint`.
    files::Host host(hvx_core::RepaintHandle repaint) const { return files::Host{chooser_, std::move(repaint), prompts_}; }
    // The maps folder for the open project (`project_dir`, or none without one) when it differs
    // from the one followed last: created, and given copies of the default folder's maps it lacks.
    std::optional<std::filesystem::path> follow_maps_folder(const std::filesystem::path* project_dir);

private:
    std::filesystem::path default_maps_dir_;                // the maps folder without a project
    std::optional<std::filesystem::path> project_maps_dir_;  // the open project's, once followed
    halvex::FileChooser chooser_;
    std::shared_ptr<halvex::files::PathPrompts> prompts_;
};

}  // namespace mb_ui::plugin
