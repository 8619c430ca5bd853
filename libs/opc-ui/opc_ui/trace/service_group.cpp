/*
 * Sorts a service name into a filter number by its prefix: BrowseNextRequest gives 2, while
 * RepublishRequest does not start with Publish and gives 3.
 */
#include <opc_ui/trace/service_group.hpp>

namespace opc_ui::trace {

std::uint8_t service_group(std::optional<std::string_view> service) {
    if (!service) return 3;
    const std::string_view name = *service;
    if (name.starts_with("Publish")) return 0;
    if (name.starts_with("Read") || name.starts_with("Write")) return 1;
    if (name.starts_with("Browse") || name.starts_with("Call")) return 2;
    return 3;
}

}  // namespace opc_ui::trace
