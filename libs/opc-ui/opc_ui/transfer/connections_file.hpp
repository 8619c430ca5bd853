// The connections export file "opc-ui-connections.json": saved OPC UA connections carried to another
// computer, with the names of their sites and never a secret: its text, and reading it back, a file
// a user receives from someone else.
#pragma once

#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::transfer {
inline constexpr std::string_view export_format = "opc-ui-connections";
inline constexpr std::string_view export_file_name = "opc-ui-connections.json";

// The file for the profiles whose ids are in `chosen`, in store order, each with `password_missing`
// false, and the store's sites that one of them names (exact comparison), in store order.
std::string export_text(const store::Store& store, const std::vector<std::string>& chosen);

// The profiles of an export file's text, those with an empty id dropped and every id that is not a
// plain slug made into one (see is_plain_id), unique among them. Errors: "not a connections
// file: ...", "not an Halvex OPC UA connections file", "the file is version 2, this Halvex reads up
// to 1", "stream did not contain valid UTF-8".
hvx_core::Result<std::vector<store::Profile>> read_export_text(std::string_view text);

// The same for a file; a file that cannot be read gives the operating system's words.
hvx_core::Result<std::vector<store::Profile>> read_connections_file(const std::filesystem::path& path);

}  // namespace opc_ui::transfer
