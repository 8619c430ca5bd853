#include <opc_ui/trust/pki_folder.hpp>

#include <fmt/format.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace opc_ui::trust {
namespace {

std::atomic<std::uint64_t> temporary_sequence{0};

}  // namespace

PkiFolder pki_folder(const std::optional<ConfigDirs>& dirs, const std::filesystem::path& temporary) {
    if (dirs) return PkiFolder{dirs->base / "pki", false, std::nullopt};
    const std::uint64_t sequence = temporary_sequence.fetch_add(1);
    const std::filesystem::path named =
        temporary / fmt::format("{}{}-{}", temporary_pki_prefix, static_cast<long>(::getpid()), sequence);
    std::string pattern = named.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Not temporary: nothing of ours lies there, so the engine must not remove it at its end.
        return PkiFolder{named, false,
                         fmt::format("cannot create the PKI folders under {}: {}", named.string(), std::strerror(errno))};
    }
    return PkiFolder{std::filesystem::path(pattern), true, std::nullopt};
}

}  // namespace opc_ui::trust
