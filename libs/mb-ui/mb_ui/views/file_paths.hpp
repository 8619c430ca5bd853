// Path helpers of the Modbus file dialogs and exports: how a path is shown to the user. (Where a
// file goes when the program picks the name itself is halvex::files::free_path.)
#pragma once

#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <string>

namespace mb_ui::views {

// The path's display text with the home folder ($HOME, compared component by component) written as
// "~/": /home/ann/maps gives "~/maps", /home/ann gives "~/". Bytes that are not UTF-8 are replaced.
std::string tilde_path(const std::filesystem::path& path, const hvx_core::EnvLookup& env = hvx_core::process_env);

}  // namespace mb_ui::views
