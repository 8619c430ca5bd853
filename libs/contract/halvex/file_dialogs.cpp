#include <halvex/file_dialogs.hpp>

#include <hvx_core/thread.hpp>

#include <system_error>

namespace halvex::files {
namespace {

DialogOutcome outcome_of(FileAnswer answer) {
    if (!answer) return Failed{std::move(answer.error())};
    if (*answer) return Picked{std::move(**answer)};
    return Cancelled{};
}

// The chooser's answer, or the fallback's when no portal could be asked.
FileAnswer answer_of(const Host& host, const FileRequest& request, const std::optional<std::string>& no_portal) {
    if (!no_portal && !host.chooser) return hvx_core::fail("No file chooser in this build");
    FileAnswer answer = no_portal ? FileAnswer(hvx_core::fail(*no_portal)) : host.chooser(request);
    if (answer || !is_no_portal(answer.error())) return answer;
    return without_portal(request, std::move(answer.error()), host.prompts.get());
}

void block_on_dialog(hvx_core::Sender<DialogOutcome> reply, const Host& host, const FileRequest& request,
                     const OnPicked& on_picked, const std::optional<std::string>& no_portal) {
    DialogOutcome outcome = outcome_of(answer_of(host, request, no_portal));
    if (const auto* picked = std::get_if<Picked>(&outcome); picked && on_picked) on_picked(picked->path);
    (void)reply.send(std::move(outcome));
    host.repaint.request();
}

DialogHandle answered(DialogOutcome outcome) {
    auto [tx, rx] = hvx_core::channel<DialogOutcome>();
    (void)tx.send(std::move(outcome));
    return std::move(rx);
}

}  // namespace

DialogHandle spawn_dialog(const Host& host, FileRequest request, const char* thread_name, OnPicked on_picked,
                          std::optional<std::string> no_portal) {
    // Without a portal and with nothing to wait for, the answer is known now: no thread.
    if (no_portal && !waits_for_prompt(request, host.prompts.get()))
        return answered(outcome_of(without_portal(request, std::move(*no_portal), nullptr)));
    auto [tx, rx] = hvx_core::channel<DialogOutcome>();
    try {
        hvx_core::spawn_named(thread_name, [tx = std::move(tx), host, request = std::move(request),
                                            on_picked = std::move(on_picked), no_portal = std::move(no_portal)]() mutable {
            block_on_dialog(std::move(tx), host, request, on_picked, no_portal);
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

DialogHandle failed_dialog(std::string text) { return answered(Failed{std::move(text)}); }

DialogPoll poll_dialog(DialogHandle& handle) {
    auto got = handle.try_recv();
    if (got) return std::visit([](auto&& o) -> DialogPoll { return std::move(o); }, std::move(*got.value));
    if (got.status == hvx_core::RecvStatus::Empty) return Pending{};
    return Failed{"The file dialog failed"};
}

}  // namespace halvex::files
