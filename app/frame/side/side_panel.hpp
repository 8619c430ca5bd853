// The side panel's sections: the explorer, the browse section, the project, the certificates, the
// recordings and the problems. Every frame the panel draws the chosen section's header (a title and
// a row of icon buttons) and its body. The sections change nothing themselves: each collects the
// intents its buttons raise and appends them to the caller's list when it has finished drawing
// (the browse section right after its header; the explorer's Discover menu at once).
#pragma once

#include "frame/intent.hpp"
#include "frame/side/problems.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex::frame {

// What the sections read and the two fields they edit, borrowed for one frame.
struct SideInput {
    const Registry* registry = nullptr;
    PluginCtx* ctx = nullptr;  // lent to the plug-ins that draw into the panel
    const project::Project* project = nullptr;
    const TabKey* active = nullptr;  // the active tab's key
    std::string* explorer_query = nullptr;               // edited by the explorer's search field
    std::optional<std::string>* reveal_target = nullptr;  // written by the browse section's switch menu
    std::function<bool(std::string_view node)> expanded;  // the explorer's open nodes
    std::optional<std::pair<std::string, std::uint64_t>> recording;  // connection id, start in ms
    std::uint64_t now_ms = 0;                                        // now on the recording's clock
    std::optional<std::filesystem::path> home;        // the user's home folder
    std::optional<std::filesystem::path> data_dir;  // the application's data folder
};

// Draws the panel's background and right border, then the section's header and body.
void side_content(tessel_ui::Ui& ui, SideSection section, const SideInput& in, Intents& out);

// The header buttons a place offers: with a connection, only its plug-in is asked (with the id);
// without one, every plug-in in registry order.
std::vector<std::pair<std::size_t, SectionAction>> place_actions(
    const Registry& registry, SideSection place, std::optional<std::pair<std::size_t, std::string_view>> connection);

// The project documents of every plug-in grouped by their group label, groups in the order each
// label is first met.
using DocumentGroup = std::pair<std::string, std::vector<std::pair<std::size_t, ProblemRow>>>;
std::vector<DocumentGroup> document_groups(const Registry& registry);

// The project section's subtitle: the project file's folder written from the home folder, else
// "bundled demo project" for the sample project, else "not saved yet".
std::string project_subtitle(const project::Project& project, const std::optional<std::filesystem::path>& home);
// The certificates section's subtitle: the data folder's "pki", where the OPC UA certificates are,
// written from the home folder; empty without a data folder.
std::string certificates_subtitle(const std::optional<std::filesystem::path>& data_dir,
                                  const std::optional<std::filesystem::path>& home);

// Parts the sections share with each other.
namespace side {
// A 36-point header with the title at the left and the buttons `buttons` draws right to left.
void header(tessel_ui::Ui& ui, std::string_view title, const std::function<void(tessel_ui::Ui&)>& buttons);
// One icon button per place action, the last drawn first (so they read in list order in the
// right-to-left row); a click appends RunCommand for the action's plug-in.
void action_buttons(tessel_ui::Ui& row, std::span<const std::pair<std::size_t, SectionAction>> actions,
                    Intents& out);
// Appends `from` to `to`.
void append(Intents& to, Intents& from);
}  // namespace side

// The sections drawn by other files.
void explorer_section(tessel_ui::Ui& ui, const SideInput& in, Intents& out);
void browse_section(tessel_ui::Ui& ui, const SideInput& in, Intents& out);

}  // namespace halvex::frame
