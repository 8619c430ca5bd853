/*
 * Only joins paths: nothing is created or checked on disk here, so a returned folder may not exist
 * until its user makes it.
 */
#include <mb_ui/plugin/folders.hpp>

namespace mb_ui::plugin {

Folders folders_in(const halvex::HostFolders& host) {
    if (host.app) {
        const auto data = host.app->data / "modbus";
        return Folders{host.app->config / "modbus", data / "maps", data / "recordings"};
    }
    const auto base = host.working / "halvex-data" / "modbus";
    return Folders{base, base / "maps", base / "recordings"};
}

}  // namespace mb_ui::plugin
