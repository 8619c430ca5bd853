// What the application lends the plug-in: the window's repaint handle (the first frame lends the
// toolkit's; a test drawing without a window lends its own first; kept once set), the open
// project's sites as the last frame handed them over, and the files reached through the shell.
#pragma once

#include <mb_ui/plugin/files.hpp>
#include <mb_ui/plugin/hooks.hpp>
#include <mb_ui/plugin/host_files.hpp>

#include <halvex/project_records.hpp>

#include <hvx_core/repaint.hpp>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mb_ui::plugin {

class HostLink {
public:
    explicit HostLink(std::filesystem::path default_maps_dir) : files_(std::move(default_maps_dir)) {}

    void set_window_repaint(hvx_core::RepaintHandle handle) { repaint_cell_->set(std::move(handle)); }
    // Whether a window lent its handle (the clipboard needs one).
    bool has_window_repaint() const { return repaint_cell_->get().has_value(); }
    // Filled once the window lends its handle; the engine's and the scans' wake-ups read it.
    const std::shared_ptr<RepaintCell>& repaint_cell() const { return repaint_cell_; }

    // The open project's sites as (id, name).
    const std::vector<std::pair<std::string, std::string>>& known_sites() const { return sites_; }
    // Takes over the project's sites when they changed (each frame does, from the host context).
    void follow_sites(std::span<const halvex::project::ProjectSite> sites);

    // The maps folder, the shell's file chooser and path prompts.
    HostFiles& files() { return files_; }
    // What the Open and Save dialogs run: the shell's chooser and the window's repaint handle.
    files::Host file_host() const;

private:
    std::shared_ptr<RepaintCell> repaint_cell_ = std::make_shared<RepaintCell>();
    std::vector<std::pair<std::string, std::string>> sites_;  // (id, name)
    HostFiles files_;
};

}  // namespace mb_ui::plugin
