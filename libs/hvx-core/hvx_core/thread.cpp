#include <hvx_core/thread.hpp>

#include <pthread.h>

namespace hvx_core {
namespace {

thread_local std::string full_thread_name;

}  // namespace

std::string kernel_thread_name(std::string_view name) {
    if (name.size() <= kernel_thread_name_bytes) return std::string(name);
    std::size_t cut = kernel_thread_name_bytes;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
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

}  // namespace hvx_core
