// The engine's PKI folder: "pki" in the base folder, or, in a run without a configuration folder,
// a fresh owner-only folder in the temporary folder that the engine removes when it ends. The
// temporary one is made by mkdtemp ("opc-tessel-pki-<pid>-<sequence>-" and a random suffix), so a
// folder another local user made in advance under a name they could guess is never taken over.
#pragma once

#include <opc_ui/plugin/folders.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace opc_ui::trust {

inline constexpr std::string_view temporary_pki_prefix = "opc-tessel-pki-";

struct PkiFolder {
    std::filesystem::path root;
    bool temporary = false;              // made for this run: the engine removes it at its end
    std::optional<std::string> error;    // the folder could not be made: no own certificate
};

// The sequence number is process-wide and counts every temporary folder asked for, from 0.
PkiFolder pki_folder(const std::optional<ConfigDirs>& dirs, const std::filesystem::path& temporary);

}  // namespace opc_ui::trust
