#include <opc_engine/sim/temporary_pki.hpp>

#include <opc_engine/sim/server_setup.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace opc_engine::sim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "opc-sim-pki-";

std::atomic<std::uint64_t> folder_sequence{0};

// The pid namespace this process sees its ids in (its inode); 0 when it cannot be told.
std::uint64_t pid_namespace() {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

// Reads a positive decimal number and the '-' after it off the front of `text`.
template <typename Number>
std::optional<Number> take_number(std::string_view& text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || value <= 0 || end == text.data() + text.size() || *end != '-') return std::nullopt;
    text.remove_prefix(std::size_t(end - text.data()) + 1);
    return value;
}

// The process in a bench folder's name ("opc-sim-pki-{pid}-{namespace}-..."), when it was named
// in the pid namespace `here`; none for any other name.
std::optional<pid_t> pid_in_name(std::string_view name, std::uint64_t here) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto pid = take_number<pid_t>(name);
    const auto space = pid ? take_number<std::uint64_t>(name) : std::nullopt;
    if (!space || *space != here) return std::nullopt;
    return pid;
}

// Only a process that does not exist is gone; one of another user (EPERM) lives.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The entry itself, not what a link names: a folder of this user's own.
bool own_real_folder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

void remove_stale_pki_dirs(const fs::path& base) {
    const std::uint64_t here = pid_namespace();
    if (here == 0) return;  // no id can be judged
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        const auto pid = pid_in_name(path.filename().string(), here);
        if (pid && process_gone(*pid) && own_real_folder(path)) hvx_core::remove_private_folder(path);
    }
}

hvx_core::Result<fs::path> make_temporary_pki_dir(const fs::path& base) {
    remove_stale_pki_dirs(base);
    std::string pattern = (base / fmt::format("{}{}-{}-{}-XXXXXX", prefix, static_cast<long>(::getpid()), pid_namespace(),
                                              folder_sequence.fetch_add(1)))
                              .string();
    if (::mkdtemp(pattern.data()) == nullptr) return hvx_core::fail(io_error("creating the PKI directory", std::strerror(errno)));
    return fs::path(pattern);
}

hvx_core::Result<fs::path> make_temporary_pki_dir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return hvx_core::fail(io_error("creating the PKI directory", ec.message()));
    return make_temporary_pki_dir(base);
}

}  // namespace opc_engine::sim
