#include <halvex/file_dialogs.hpp>

#include <hvx_core/thread.hpp>

#include <system_error>

namespace halvex::files {
namespace {

void block_on_dialog(hvx_core::Sender<DialogOutcome> reply, const Host& host, const FileRequest& request,
                     const OnPicked& on_picked) {
    DialogOutcome outcome = Failed{"No file chooser in this build"};
    if (host.chooser) {
        auto answer = host.chooser(request);
        if (!answer) {
            outcome = Failed{std::move(answer.error())};
        } else if (*answer) {
            if (on_picked) on_picked(**answer);
            outcome = Picked{std::move(**answer)};
        } else {
            outcome = Cancelled{};
        }
    }
    (void)reply.send(std::move(outcome));
    host.repaint.request();
}

}  // namespace

DialogHandle spawn_dialog(const Host& host, FileRequest request, const char* thread_name, OnPicked on_picked) {
    auto [tx, rx] = hvx_core::channel<DialogOutcome>();
    try {
        hvx_core::spawn_named(thread_name, [tx = std::move(tx), host, request = std::move(request),
                                            on_picked = std::move(on_picked)]() mutable {
            block_on_dialog(std::move(tx), host, request, on_picked);
        }).detach();
    } catch (const std::system_error& e) {
        return failed_dialog(e.what());
    }
    return std::move(rx);
}

std::optional<std::string> portal_unavailable(const hvx_core::EnvLookup& env) {
    if (env("DISPLAY") || env("WAYLAND_DISPLAY") || hvx_core::session_bus_address(env)) return std::nullopt;
    return "No desktop portal (no D-Bus session bus)";
}

DialogHandle failed_dialog(std::string text) {
    auto [tx, rx] = hvx_core::channel<DialogOutcome>();
    (void)tx.send(Failed{std::move(text)});
    return std::move(rx);
}

DialogPoll poll_dialog(DialogHandle& handle) {
    auto got = handle.try_recv();
    if (got) return std::visit([](auto&& o) -> DialogPoll { return std::move(o); }, std::move(*got.value));
    if (got.status == hvx_core::RecvStatus::Empty) return Pending{};
    return Failed{"The file dialog failed"};
}

}  // namespace halvex::files
