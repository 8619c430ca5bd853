// Small panels that the application's dialogs and the demo plug-in's connection dialog embed in one
// of their rows: the discovery hint of the new-connection dialog, the export row and the "Select all"
// header of the connections transfer dialog, and the demo's protocol choice. Each draws its widgets
// and writes the user's choice back through the references it is given; none keeps state.
#pragma once

#include "frame/import_preview.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

namespace halvex::frame {

// The plug-in and the target of the discovery action the user picked.
using DiscoveryPick = std::optional<std::pair<std::size_t, NavTarget>>;

// The rows of a Discover menu: a "Discover" caption, then one row per plug-in with a discovery
// action; a choice replaces `pick`. Returns whether any plug-in has such an action.
bool discover_entries(tessel_ui::Ui& menu, const Registry& registry, DiscoveryPick& pick);

// The outcome of the last export: how many connections were written, and where.
struct ExportOutcome {
    std::size_t count = 0;
    std::filesystem::path path;
    std::string shown;  // the path as the dialog shows it, the home folder written "~"
};

// "Exported 1 connection." / "Exported 3 connections.".
std::string exported_text(std::size_t count);

// The "Export to file…" button (disabled while `busy`; `clicked` says whether it was clicked this
// frame) and, after an export, the line that says how many connections were written.
void export_row(tessel_ui::Ui& ui, bool& clicked, bool busy, const std::optional<ExportOutcome>& outcome);

// Whether every importable entry is selected (never when none is importable).
bool all_selected(std::span<const ImportEntry> entries, const std::set<std::size_t>& selection);
// "Select all" clicked: clears the selection when all were selected, else selects exactly the
// importable entries.
void toggle_select_all(std::span<const ImportEntry> entries, std::set<std::size_t>& selection);

// The "Select all" check box and "{} of {} selected".
void import_select_all(tessel_ui::Ui& ui, std::span<const ImportEntry> entries, std::set<std::size_t>& selection);

}  // namespace halvex::frame
