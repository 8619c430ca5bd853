/*
 * Turns the dialog's form into a connection test on another thread and leaves its progress in
 * `dialog.test`. `launch` reads the form and the store on the calling thread and moves the values
 * into a closure, so the test thread does not touch the dialog. The outcome comes back through a
 * channel whose receiver sits in the `Running` state; the simulator and a failed spawn go straight
 * to `Done`. Accepting a shown host key feeds the last outcome back into `launch`.
 */
#include <mb_ui/connection_dialog/test_run.hpp>

#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/save.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <mb_engine/ssh/tunnel.hpp>

#include <hvx_core/thread.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <system_error>

namespace mb_ui::connection_dialog {
namespace {

using hvx_core::unicode::trim;

// Runs the engine's tunnel test on this thread and passes its outcome on in the dialog's form.
void test_ssh(hvx_core::Sender<TestOutcome> reply, mb_engine::ssh::TestRequest request) {
    // The engine answers with its own outcome type, so it gets a private oneshot. `try_recv` does
    // not wait: the reply has to be in the channel by the time `test_tunnel` returns.
    auto [tx, rx] = hvx_core::oneshot<mb_engine::ssh::TestOutcome>();
    request.reply = std::move(tx);
    mb_engine::ssh::test_tunnel(std::move(request));
    auto got = rx.try_recv();
    if (got.status != hvx_core::RecvStatus::Value || !got.value) return;  // the dialog shows "Test failed"
    auto& o = *got.value;
    TestOutcome out{std::move(o.title), std::move(o.detail), o.ok, false};
    // An unknown host key replaces the engine's title and detail; `new_key` keeps the id and
    // fingerprint that `accept_shown_key` needs.
    if (o.unknown_key) {
        out.summary = fmt::format("New host key for {}", o.unknown_key->bastion_id);
        out.detail = o.unknown_key->fingerprint;
        out.new_key = NewHostKey{o.unknown_key->bastion_id, o.unknown_key->fingerprint};
    }
    (void)reply.send(std::move(out));
}

// A typed secret wins over a saved one, and a saved one needs a form with an id. With `key_method`
// set, an empty passphrase and `passphrase_saved`, a form with an id gives `Saved{id, true}`; the
// same form without an id gives `None`.
mb_engine::ssh::SecretSource ssh_secret(const NewConnDialog& dialog) {
    const auto& ssh = dialog.form.ssh;
    const std::string& typed = ssh.key_method ? ssh.passphrase : ssh.password;
    if (!typed.empty()) return {mb_engine::ssh::SecretSource::Typed{hvx_core::Secret(typed)}};
    const bool saved = ssh.key_method ? ssh.passphrase_saved : ssh.password_saved;
    if (dialog.form.id && saved) return {mb_engine::ssh::SecretSource::Saved{*dialog.form.id, ssh.key_method}};
    return {mb_engine::ssh::SecretSource::None{}};
}

std::string serial_label(const NewConnDialog& dialog) {
    for (const auto& p : dialog.ports)
        if (dialog.form.serial_path == p.path || dialog.form.serial_path == p.device) return p.device;
    return dialog.form.serial_path;
}

void launch(NewConnDialog& dialog, plugin::ViewCtx& view, const TestSpawner& spawn) {
    const auto& form = dialog.form;
    if (form.transport_choice == TransportKind::Simulator) {
        dialog.test.state = TestRun::Done{TestOutcome{"Serving", "the simulator runs inside Halvex", true, false}};
        return;
    }
    auto [tx, rx] = hvx_core::channel<TestOutcome>();
    std::string label, thread, error;
    std::function<void()> body;
    if (form.transport_choice == TransportKind::SerialRtu) {
        label = fmt::format("Opening {}\u2026", serial_label(dialog));
        thread = "mb-test-serial";
        body = [tx = std::move(tx), path = std::string(trim(form.serial_path)), line = line_of(form)]() mutable {
            test_serial_port(std::move(tx), std::move(path), line);
        };
    } else {
        std::string host(trim(form.host));
        const std::uint16_t port = port_or(form.port, 502);
        if (!form.ssh.enabled) {
            label = "Connecting\u2026";
            thread = "mb-test-tcp";
            body = [tx = std::move(tx), host = std::move(host), port]() mutable { test_tcp_endpoint(std::move(tx), std::move(host), port); };
        } else {
            mb_engine::ssh::TestRequest request;
            request.target.profile = ssh_profile(form.ssh);
            request.target.device_host = host;
            request.target.device_port = port;
            request.target.known_hosts = view.store().known_hosts_file();
            const std::string bastion = mb_engine::ssh::bastion_id(request.target.profile);
            // The key counts only for the bastion it was accepted for: if the SSH settings now
            // give another bastion id, nothing is pinned.
            if (dialog.accepted_key && dialog.accepted_key->bastion_id == bastion) request.target.accepted_key = dialog.accepted_key->fingerprint;
            request.secret = ssh_secret(dialog);
            if (const auto store = view.store().secrets ? view.store().secrets->get() : std::nullopt)
                request.store = *store;
            label = fmt::format("Connecting through {}\u2026", request.target.profile.host);
            thread = "mb-test-ssh";
            // `std::function` needs a copyable target; the shared pointer keeps the closure
            // copyable without copying the request. The body moves out of its captures, so it may
            // run only once.
            body = [tx = std::move(tx), request = std::make_shared<mb_engine::ssh::TestRequest>(std::move(request))]() mutable {
                test_ssh(std::move(tx), std::move(*request));
            };
        }
    }
    if (!spawn(thread, std::move(body), error)) {
        dialog.test.state = TestRun::Done{TestOutcome{"Could not start the test", error, false, false}};
        return;
    }
    // Set only once the thread exists, so a failed spawn never shows as running. An earlier run's
    // receiver is dropped here.
    dialog.test.state = TestRun::Running{std::move(rx), std::move(label)};
}

}  // namespace

TestSpawner default_test_spawner() {
    return [](std::string_view name, std::function<void()> body, std::string& error) {
        try {
            // Nobody joins the thread: the body owns its data and reports through the channel.
            hvx_core::spawn_named(std::string(name), std::move(body)).detach();
            return true;
        } catch (const std::system_error& e) {
            error = e.what();
            return false;
        }
    };
}

void start_test(NewConnDialog& dialog, plugin::ViewCtx& view, const TestSpawner& spawn) {
    if (!apply_checks(dialog)) {
        dialog.test = {};
        return;
    }
    launch(dialog, view, spawn);
}

void accept_shown_key(NewConnDialog& dialog, plugin::ViewCtx& view, const TestSpawner& spawn) {
    const auto* done = std::get_if<TestRun::Done>(&dialog.test.state);
    if (!done || !done->outcome.new_key) return;
    // Copied before `launch`, which overwrites the state that `done` points into.
    dialog.accepted_key = done->outcome.new_key;
    launch(dialog, view, spawn);
}

}  // namespace mb_ui::connection_dialog
