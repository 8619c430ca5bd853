// The Modbus plug-in as the program's start-up makes it: its files under the host's folders, its engine started.
#pragma once

#include <halvex/host_folders.hpp>
#include <halvex/protocol.hpp>

#include <memory>

namespace mb_ui::plugin {

std::unique_ptr<halvex::Protocol> make_plugin(const halvex::HostFolders& folders);

}  // namespace mb_ui::plugin
