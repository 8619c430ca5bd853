#include <hvx_core/session_bus.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <map>

namespace {

hvx_core::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(SessionBus, FoundFromTheEnvironment) {
    hvx_test::TempDir runtime;
    hvx_test::TempDir empty_runtime;
    hvx_test::write_text(runtime / "bus", "");  // stands for the socket; only its presence counts

    EXPECT_EQ(hvx_core::session_bus_address(env_of({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}})),
              "unix:path=/x");
    EXPECT_EQ(hvx_core::session_bus_address(env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}})),
              "unix:path=" + hvx_core::dbus_address_escape((runtime / "bus").string()));
    EXPECT_EQ(hvx_core::session_bus_address(env_of({{"XDG_RUNTIME_DIR", empty_runtime.path().string()}})),
              std::nullopt);
    EXPECT_EQ(hvx_core::session_bus_address(env_of({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}})),
              std::nullopt);
}

TEST(SessionBus, AddressValuesAreEscaped) {
    EXPECT_EQ(hvx_core::dbus_address_escape("/run/user/1000/bus"), "/run/user/1000/bus");
    EXPECT_EQ(hvx_core::dbus_address_escape("/tmp/a b,c=d;e"), "/tmp/a%20b%2cc%3dd%3be");
}

}  // namespace
