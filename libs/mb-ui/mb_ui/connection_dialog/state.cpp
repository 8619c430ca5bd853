// The connection dialog's state between frames: opening it, its side column, and the answers of
// its workers (serial-port scan, private-key chooser, test connection), each polled without waiting.
#include <mb_ui/connection_dialog/dialog.hpp>

#include <hvx_core/thread.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace mb_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;

bool serial(const ConnectionForm& form) { return form.transport_choice == TransportKind::SerialRtu; }
// The two network transports; `section_tabs` offers the SSH tunnel tab for these alone.
bool tcp_kind(const ConnectionForm& form) { return form.transport_choice == TransportKind::ModbusTcp || form.transport_choice == TransportKind::RtuOverTcp; }

// Takes at most one answer per call and never waits. While the channel is empty, `pending` tells
// the caller that a later poll is still needed.
void take_scan_answer(NewConnDialog& dialog, WorkerPoll& out) {
    if (!dialog.port_scan) return;
    auto got = dialog.port_scan->try_recv();
    if (got.status == hvx_core::RecvStatus::Empty) {
        out.pending = true;
        return;
    }
    // The receiver goes before the answer is judged, so success and failure alike end this scan
    // and the next poll returns at the top.
    dialog.port_scan.reset();
    // Cleared whatever the outcome, so a failed rescan shows no toast and does not leave the flag
    // set for a later scan.
    const bool announce = std::exchange(dialog.announce_scan, false);
    // Disconnected means the worker ended without sending a reply.
    if (got.status == hvx_core::RecvStatus::Disconnected || !got.value) {
        dialog.scan_error = "Could not list serial ports";
        return;
    }
    // The outer optional says a reply came, the inner result whether the scan worked. On an error
    // the ports of the last good scan stay listed.
    if (!*got.value) {
        dialog.scan_error = got.value->error();
        return;
    }
    dialog.ports = std::move(**got.value);
    dialog.scan_error.reset();
    if (announce) {
        const std::size_t n = dialog.ports.size();
        out.toast = std::array<std::string, 3>{"Serial ports rescanned", fmt::format("{} {} found", n, n == 1 ? "port" : "ports"),
                                               std::string(icons::usb)};
    }
    // Only an empty path is filled, so a scan never replaces a chosen port. The list is sorted
    // with USB adapters first, so the front entry is one whenever any was found.
    if (dialog.form.serial_path.empty() && !dialog.ports.empty()) dialog.form.serial_path = dialog.ports.front().path;
}

void take_key_file(NewConnDialog& dialog, WorkerPoll& out) {
    if (!dialog.key_file_dialog) return;
    auto answer = plugin::files::poll_dialog(*dialog.key_file_dialog);
    if (std::holds_alternative<plugin::files::Pending>(answer)) return;
    // `answer` is a local value, so the pointers taken from it below outlive the chooser. An
    // answer that is neither a failure nor a pick just closes it.
    dialog.key_file_dialog.reset();
    if (const auto* failed = std::get_if<plugin::files::Failed>(&answer)) {
        out.toast = std::array<std::string, 3>{"Could not open a file dialog", failed->text, std::string(icons::x_circle)};
    } else if (const auto* picked = std::get_if<plugin::files::Picked>(&answer)) {
        dialog.form.ssh.key_path = picked->path.string();
        std::erase_if(dialog.messages, [](const FieldMessage& m) { return m.field == FieldId::SshKeyPath; });
        // A test under way tried the old key: its answer would mislead.
        dialog.test = {};
    }
}

void take_test_answer(NewConnDialog& dialog, WorkerPoll& out) {
    auto* running = std::get_if<TestRun::Running>(&dialog.test.state);
    if (!running) return;
    auto got = running->reply.try_recv();
    if (got.status == hvx_core::RecvStatus::Empty) {
        out.pending = true;
        return;
    }
    if (got.status == hvx_core::RecvStatus::Value && got.value) {
        // A failed serial test brings the port list and its permission notice into view.
        if (!got.value->ok && serial(dialog.form)) dialog.section = Section::Endpoint;
        // This assignment destroys the `Running` state and its receiver, so `running` must not be
        // used from here on.
        dialog.test.state = TestRun::Done{std::move(*got.value)};
    } else {
        dialog.test.state = TestRun::Done{TestOutcome{"Test failed", "", false, false}};
    }
}

}  // namespace

NewConnDialog NewConnDialog::open(ConnectionForm form) {
    NewConnDialog d;
    d.focus_name = !form.id;
    // On a serial form this is the section `poll_workers` requires before it starts the first
    // scan. `form` is read here because the next line moves it away.
    if (form.scan_ports) d.section = Section::Endpoint;
    d.form = std::move(form);
    return d;
}

std::vector<SectionTab> section_tabs(const ConnectionForm& form) {
    std::vector<SectionTab> tabs;
    tabs.push_back({Section::General, "General", icons::settings, {}});
    switch (form.transport_choice) {
        case TransportKind::SerialRtu: tabs.push_back({Section::Endpoint, "Serial port", icons::usb, fmt::format("{} {}", form.baud, form.framing)}); break;
        case TransportKind::Simulator: tabs.push_back({Section::Endpoint, "Endpoints", icons::flask_conical, {}}); break;
        default:
            tabs.push_back({Section::Endpoint, "Network", icons::ethernet_port, std::string(hvx_core::unicode::trim(form.port))});
            break;
    }
    if (tcp_kind(form)) tabs.push_back({Section::SshTunnel, "SSH tunnel", icons::network, form.ssh.enabled ? "on" : "off"});
    // Read-only wins when both flags are set.
    const std::string_view safety = form.read_only ? "read-only" : form.live_plant ? "live plant" : "standard";
    tabs.push_back({Section::Safety, "Safety", icons::shield, std::string(safety)});
    tabs.push_back({Section::Advanced, "Advanced", icons::sliders_horizontal, {}});
    return tabs;
}

bool section_has_message(const NewConnDialog& dialog, Section section) {
    return std::any_of(dialog.messages.begin(), dialog.messages.end(),
                       [&](const FieldMessage& m) { return section_of(m.field) == section; });
}

ScanSpawner default_scan_spawner() {
    return [](std::function<void()> body, std::string& error) {
        try {
            // Detached because nobody joins the worker; its result comes back only through the
            // channel.
            hvx_core::spawn_named("mb-port-scan", std::move(body)).detach();
            return true;
        } catch (const std::system_error& e) {
            error = e.what();
            return false;
        }
    };
}

void start_port_scan(NewConnDialog& dialog, const ScanSpawner& spawn) {
    // Set before the spawn, so a thread that cannot start is not tried again by `poll_workers` on
    // every frame.
    dialog.scanned = true;
    auto [tx, rx] = hvx_core::channel<PortScanReply>();
    std::string error;
    if (!spawn([tx = std::move(tx)]() mutable { scan_serial_ports(std::move(tx)); }, error)) {
        dialog.scan_error = error;
        return;
    }
    // A scan still running is abandoned: its answer finds the channel closed.
    dialog.port_scan = std::move(rx);
}

// Starting the scan comes first so that the same call can already report it as pending. The key
// file is taken before the test answer: a newly picked key resets the test, and a result for the
// old key arriving in the same poll is dropped unread.
WorkerPoll poll_workers(NewConnDialog& dialog, const ScanSpawner& spawn) {
    WorkerPoll out;
    if (serial(dialog.form) && dialog.section == Section::Endpoint && !dialog.scanned) start_port_scan(dialog, spawn);
    take_scan_answer(dialog, out);
    take_key_file(dialog, out);
    take_test_answer(dialog, out);
    return out;
}

}  // namespace mb_ui::connection_dialog
