// Small fixtures shared by the test suites: temporary folders, byte strings, environment overrides,
// free loopback ports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// "01 03 0a" or "01030a" into bytes; white space is ignored.
std::vector<std::uint8_t> bytes(std::string_view hex);

// Sets (or with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t free_tcp_port();

// A blocking TCP socket connected to 127.0.0.1:`port`, or -1 when nothing listens there.
int dial_loopback(std::uint16_t port);

// Writes a file, creating its folder.
void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

// What a shell command writes to its standard output (empty when the shell cannot be started).
std::string command_output(const std::string& command);

}  // namespace hvx_test
