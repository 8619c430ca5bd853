#include <hvx_core/thread.hpp>

#include <hvx_core/utf8.hpp>

#include <pthread.h>
#include <system_error>

namespace hvx_core {
namespace {

thread_local std::string full_thread_name;

}  // namespace

std::string kernel_thread_name(std::string_view name) {
    return std::string(utf8::take_bytes(name, kernel_thread_name_bytes));
}

void set_current_thread_name(std::string_view name) {
    full_thread_name = std::string(name);
    pthread_setname_np(pthread_self(), kernel_thread_name(name).c_str());
}

std::string current_thread_name() {
    if (!full_thread_name.empty()) return full_thread_name;
    char buffer[32] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

std::string given_thread_name() { return full_thread_name; }

std::thread spawn_named(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)]() noexcept {
        set_current_thread_name(name);
        body();
    });
}

Status spawn_detached(std::string name, std::function<void()> body) {
    try {
        spawn_named(std::move(name), std::move(body)).detach();
        return ok();
    } catch (const std::system_error& e) {
        return fail(e.code().message());
    }
}

}  // namespace hvx_core
