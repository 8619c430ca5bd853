// A register map as a spreadsheet's CSV file, one register per row: reading such a file (delimiter
// ";" or "," chosen from the first line, quoted cells, header names with their aliases) into the
// map open in the map editor, and writing the open map's registers in the same form. The import
// never writes the map file: it leaves the editor with unsaved edits.
#pragma once

#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <mb_core/map.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::map_editor {

// The first line of an export: the thirteen columns in the order every export writes them.
inline constexpr std::string_view map_csv_header = "address,name,label,kind,type,order,scale,offset,unit,writable,min,max,sentinel";

// The registers of a whole CSV text, in file order; or the first fault: "empty CSV", "missing column
// \"address\"", "line 4: unterminated quote", "line 7, column kind: unknown kind ...".
hvx_core::Result<std::vector<mb_core::Register>> read_map_csv(std::string_view text);

// The export's text: the header and one row per register, every line ended by CR LF. A name, label
// or unit that a spreadsheet would run as a formula gets an apostrophe in front (hvx_core's
// `needs_formula_guard`); `read_map_csv` takes it off.
std::string map_csv_text(std::span<const mb_core::Register> registers);

// Replaces the registers of the map open in `doc` by the rows of the file at `path` and shows the
// outcome in `toast`. `from_fixed_path`: the path is the one the map page uses when no file dialog
// can be shown, so a missing file means "put one there" rather than a failure. `maps_dir` is only
// named in that hint. With no map open nothing happens.
void import_map_csv(const std::filesystem::path& maps_dir, std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc,
                    const std::filesystem::path& path, bool from_fixed_path);

// Writes the registers of the map open in `doc` to `path` (through a temporary file; the folder
// must exist) and shows the outcome in `toast`. `from_fixed_path`: nobody chose the path in a save
// dialog, so an earlier file there is kept and the export takes the next free name
// (`halvex::files::free_path`). With no map open nothing happens.
void export_map_csv(std::optional<halvex::request::ShowToast>& toast, const plugin::MapEditorState& doc, const std::filesystem::path& path,
                    bool from_fixed_path);

// "boiler.mbmap.json" (or "boiler.json") gives "boiler.csv": the CSV beside a map file.
std::string csv_name_of_map(std::string_view map_file);

}  // namespace mb_ui::map_editor
