#include <opc_ui/jobs/spawn.hpp>

#include <hvx_core/thread.hpp>

#include <system_error>

namespace opc_ui::job {

ThreadStarter detached_starter() {
    return [](std::string name, std::function<void()> body) -> hvx_core::Status {
        try {
            hvx_core::spawn_named(std::move(name), std::move(body)).detach();
        } catch (const std::system_error& e) {
            return hvx_core::fail(e.code().message());
        }
        return hvx_core::ok();
    };
}

}  // namespace opc_ui::job
