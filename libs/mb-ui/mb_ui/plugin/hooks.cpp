/*
 * Names stored SSH secrets and builds a lookup that keeps three outcomes apart: an error, no
 * secret saved, and the secret's text.
 */
#include <mb_ui/plugin/hooks.hpp>

#include <fmt/format.h>

namespace mb_ui::plugin {

std::string ssh_secret_name(std::string_view id, bool key_passphrase) {
    return fmt::format("modbus/{}/{}", id, key_passphrase ? "ssh-key-passphrase" : "ssh-password");
}

mb_engine::transport::SecretLookup ssh_secret_source(std::shared_ptr<const SecretCell> cell,
                                                     std::chrono::milliseconds limit) {
    return [cell = std::move(cell), limit](std::string_view id,
                                           bool key) -> std::expected<std::optional<std::string>, std::string> {
        const auto store = cell->wait_for(limit);
        // Covers both a wait that ran out and a cell holding a null store, so the dereferences
        // below are valid.
        if (!store || !*store) return std::unexpected("the secret store is not available");
        auto read = (*store)->read(ssh_secret_name(id, key));
        if (!read) return std::unexpected(std::move(read.error()));
        // A read that worked but found nothing is an empty optional, not an error.
        if (!*read) return std::optional<std::string>{};
        return std::optional<std::string>{std::string((*read)->reveal())};
    };
}

}  // namespace mb_ui::plugin
