#include <hvx_core/session_bus.hpp>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

namespace hvx_core {

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> session_bus_address(const EnvLookup& env) {
    if (auto address = env("DBUS_SESSION_BUS_ADDRESS")) return address;
    if (auto runtime = env("XDG_RUNTIME_DIR")) {
        std::filesystem::path bus = std::filesystem::path(*runtime) / "bus";
        std::error_code ec;
        const auto st = std::filesystem::status(bus, ec);
        if (!ec && std::filesystem::exists(st)) return "unix:path=" + dbus_address_escape(bus.string());
    }
    return std::nullopt;
}

std::string dbus_address_escape(std::string_view value) {
    std::string out;
    for (unsigned char c : value) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                     c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) out += char(c);
        else out += fmt::format("%{:02x}", c);
    }
    return out;
}

}  // namespace hvx_core
