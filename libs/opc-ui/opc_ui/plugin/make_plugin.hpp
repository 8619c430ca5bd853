// The OPC UA plug-in as the program's start-up makes it: its files under the host's folders, its
// engine and bench simulator started.
#pragma once

#include <halvex/host_folders.hpp>
#include <halvex/protocol.hpp>

#include <memory>

namespace opc_ui::plugin {

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders);

}  // namespace opc_ui::plugin
