#include <mb_ui/plugin/secret_jobs.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/job_worker.hpp>

#include <fmt/format.h>

namespace mb_ui::plugin {

std::function<bool(std::function<void()>)> default_secrets_spawner() {
    return [worker = std::make_shared<hvx_core::JobWorker>(std::string(secrets_thread))](std::function<void()> body) {
        return worker->post(std::move(body));
    };
}

bool remove_ssh_secrets(const SecretCell& cell, const std::string& id, std::chrono::milliseconds limit) {
    const auto store = cell.wait_for(limit);
    if (!store) {
        HVX_WARN("secrets", fmt::format("SSH secrets of {} not removed: the secret store is not available", id), {"id", id});
        return false;
    }
    for (const bool passphrase : {false, true}) {
        if (auto erased = (*store)->erase(ssh_secret_name(id, passphrase)); !erased) {
            HVX_WARN("secrets", fmt::format("SSH secrets of {} not removed: {}", id, erased.error()), {"id", id});
            return false;
        }
    }
    return true;
}

bool copy_ssh_secrets(const SecretCell& cell, const std::string& from, const std::string& to,
                      std::chrono::milliseconds limit) {
    const auto store = cell.wait_for(limit);
    if (!store) {
        HVX_WARN("secrets", fmt::format("SSH secrets of {} not copied: the secret store is not available", from), {"id", from});
        return false;
    }
    bool ok = true;
    for (const bool passphrase : {false, true}) {
        auto value = (*store)->read(ssh_secret_name(from, passphrase));
        if (!value) {
            HVX_WARN("secrets", fmt::format("SSH secrets of {} not copied: {}", from, value.error()), {"id", from});
            ok = false;
            continue;
        }
        if (!*value) continue;
        if (auto written = (*store)->write(ssh_secret_name(to, passphrase), **value); !written) {
            HVX_WARN("secrets", fmt::format("SSH secrets of {} not copied: {}", from, written.error()), {"id", from});
            ok = false;
        }
    }
    return ok;
}

bool has_ssh_tunnel(const mb_engine::TransportProfile& transport) {
    if (const auto* tcp = std::get_if<mb_engine::TcpTransport>(&transport.value)) return tcp->ssh.has_value();
    if (const auto* rot = std::get_if<mb_engine::RtuOverTcpTransport>(&transport.value)) return rot->ssh.has_value();
    return false;
}

}  // namespace mb_ui::plugin
