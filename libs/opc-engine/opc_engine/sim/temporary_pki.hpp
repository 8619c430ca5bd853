// The bench server's PKI folder of one run, in the system's temporary folder, and the clean-up of
// the folders that runs killed outright (kill -9, a crash) left there with their private keys.
// A folder is named "opc-sim-pki-{process id}-{pid namespace}-{n}-" and a random suffix, made by
// mkdtemp (owner-only, never an existing one): its process id tells a later start of the same pid
// namespace whether the run that made it is gone. A run removes its own folder when it ends; a
// start removes those of this user whose process no longer exists.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>

namespace opc_engine::sim {

// Removes the stale folders in `base` (below), then makes this run's folder there; the error is the
// text for the user ("simulator I/O error while creating the PKI directory: ...").
hvx_core::Result<std::filesystem::path> make_temporary_pki_dir(const std::filesystem::path& base);
// The same in the system's temporary folder.
hvx_core::Result<std::filesystem::path> make_temporary_pki_dir();

// Removes every entry of `base` that carries a bench folder's name with the id of a process of
// this pid namespace that does not exist, and is a real folder of this user: never a symbolic
// link, a file or another user's folder, never the folder of a live process (this one included),
// and never one named in another pid namespace, whose ids mean other processes. Its files are
// overwritten with zeros before they go (`hvx_core::remove_private_folder`). Failures are ignored.
void remove_stale_pki_dirs(const std::filesystem::path& base);

}  // namespace opc_engine::sim
