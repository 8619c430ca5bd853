// The save of the connection dialog. It runs on the UI thread except for the secret store, which
// may wait for the desktop's secret service and is used only from the "mb-secrets" worker; the
// engine hears of the change only through the queued commands.
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/save.hpp>

#include <mb_ui/plugin/hooks.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/host_port.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>

namespace mb_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
using hvx_core::unicode::trim;

// Turns the dialog's form into a connection profile and a list of secret operations, then carries
// the save through over several frames. The save checks the form, builds the profile and, when a
// typed secret must be stored, parks everything in `dialog.saving` until the worker replies;
// otherwise the profile goes to the store at once. `finish_save` polls the parked save: first for
// the worker's reply, then, once `written` is set, for the result of the store's write. The
// engine's commands and the toast come from the store's callback, after a successful write. Text
// fields become numbers through one strict parser that accepts surrounding blanks and a leading
// plus sign but no other extra characters.
std::optional<std::uint32_t> number_of(std::string_view text, std::uint32_t high) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc{} || end != t.data() + t.size() || value > high) return std::nullopt;
    return value;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// A tunnel that is switched off gives no profile even when its host and user are still filled in,
// so the form can keep those texts.
std::optional<mb_engine::SshProfile> tunnel_of(const ConnectionForm& form) {
    if (!form.ssh.enabled) return std::nullopt;
    return ssh_profile(form.ssh);
}

mb_engine::TransportProfile transport_of(const ConnectionForm& form) {
    switch (form.transport_choice) {
        case TransportKind::SerialRtu: return {mb_engine::RtuTransport{std::string(trim(form.serial_path)), line_of(form), form.echo}};
        case TransportKind::ModbusTcp: return {mb_engine::TcpTransport{std::string(trim(form.host)), port_or(form.port, 502), tunnel_of(form)}};
        case TransportKind::RtuOverTcp:
            return {mb_engine::RtuOverTcpTransport{std::string(trim(form.host)), port_or(form.port, 4001), tunnel_of(form), line_of(form)}};
        default:
            // An edited simulator keeps its stored transport whole, since the form holds too few
            // of its settings to rebuild it.
            if (form.id && form.transport && form.transport->is_simulator()) return *form.transport;
            {
                // The simulator needs a unit it can answer as: "17" gives 17, while "0", an empty
                // text and "300" (above 255) all give 1.
                const auto unit = number_of(form.new_units, 255).value_or(1);
                return {mb_engine::SimulatorTransport{form.map_file, std::uint8_t(unit == 0 ? 1 : unit), "127.0.0.1:5020", true, line_of(form)}};
            }
    }
}

std::vector<mb_engine::DeviceProfile> first_device(const ConnectionForm& form, const std::map<std::string, store::MapEntry>& maps) {
    const auto unit = number_of(form.new_units, 255);
    // Unit 0 is the Modbus broadcast address and no device can own it, so it gives an empty list
    // just as an unreadable unit text does.
    if (!unit || *unit == 0) return {};
    mb_engine::DeviceProfile d;
    d.unit = std::uint8_t(*unit);
    d.map_file = form.map_file;
    d.name = std::string(trim(form.device_name));
    // The name falls back in steps: the typed name, then the title of the chosen map, then the
    // unit, such as "Unit 17". The map's entry may hold something other than a map, or a null
    // pointer, and then the title is skipped.
    if (d.name.empty()) {
        if (auto it = maps.find(form.map_file); it != maps.end())
            if (const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second); map && *map)
                d.name = (*map)->title;
    }
    if (d.name.empty()) d.name = fmt::format("Unit {}", d.unit);
    return {std::move(d)};
}

std::string via(const std::optional<mb_engine::SshProfile>& ssh) { return ssh ? fmt::format(" via {}", ssh->host) : std::string(); }

// The scanned port the typed path names, if any.
const SerialPortEntry* named_port(const NewConnDialog& dialog) {
    // The result points into `dialog.ports`, so it must not be kept across a change of that list.
    // A port matches by either of its two names, its path or its device.
    const std::string& typed = dialog.form.serial_path;
    for (const auto& p : dialog.ports)
        if (typed == p.path || typed == p.device) return &p;
    return nullptr;
}

bool refused_for_permission(const NewConnDialog& dialog) {
    // Two things count as a refusal: the port scan marked the port as not accessible, or the last
    // finished test failed for permission. The second also covers a typed path that the scan did
    // not list.
    if (dialog.form.transport_choice != TransportKind::SerialRtu) return false;
    if (const auto* port = named_port(dialog); port && port->no_access) return true;
    const auto* done = std::get_if<TestRun::Done>(&dialog.test.state);
    return done && done->outcome.permission_denied;
}

}  // namespace

// A number out of range falls back like any unreadable text: "70000" with fallback 502 gives 502.
// "0" is a readable number and is returned as 0.
std::uint16_t port_or(std::string_view text, std::uint16_t fallback) {
    return std::uint16_t(number_of(text, 65535).value_or(fallback));
}

std::uint16_t max_per_read_of(std::string_view text) {
    // Clamping applies to numbers up to 65535: "0" gives 1 and "200" gives 125. "99999" does not
    // pass the parser and gives 64, like text that is no number.
    const auto n = number_of(text, 65535);
    if (!n) return 64;
    return std::uint16_t(std::clamp<std::uint32_t>(*n, 1, 125));
}

mb_core::LineSettings line_of(const ConnectionForm& form) {
    auto line = mb_core::LineSettings::parse(form.baud, form.framing);
    if (!line) return mb_core::LineSettings{19200, 8, mb_core::Parity::Even, 1};
    return *line;
}

std::string site_key(std::string_view text, const SiteList& sites) {
    const std::string_view t = trim(text);
    if (t.empty()) return "bench";
    // Keys must match exactly and names match without regard to ASCII case. The first site in the
    // list that matches either way wins.
    for (const auto& [id, name] : sites)
        if (id == t || same_ignoring_ascii_case(name, t)) return id;
    return std::string(t);
}

mb_engine::SshProfile ssh_profile(const SshSection& ssh) {
    mb_engine::SshProfile p;
    p.host = std::string(trim(ssh.host));
    p.port = port_or(ssh.port, 22);
    p.user = std::string(trim(ssh.user));
    // The key method stores the path of the key file. The password method stores an empty marker,
    // because the password itself travels through the secret operations.
    if (ssh.key_method) p.auth.value = mb_engine::SshAuth::Key{std::string(trim(ssh.key_path))};
    else p.auth.value = mb_engine::SshAuth::Password{};
    return p;
}

std::string colour_text(std::uint32_t colour) {
    // The lowest byte is red and the top byte is dropped: 0xFF3366CC gives "#CC6633".
    return fmt::format("#{:02X}{:02X}{:02X}", colour & 0xff, colour >> 8 & 0xff, colour >> 16 & 0xff);
}

mb_engine::ConnectionProfile profile_from_form(const ConnectionForm& form, std::string id, const SiteList& sites,
                                               const std::map<std::string, store::MapEntry>& maps) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    p.name = std::string(trim(form.name));
    p.site = site_key(form.site, sites);
    p.color = colour_text(form.colour);
    p.transport = transport_of(form);
    p.timeout_ms = form.timeout_ms;
    p.interval_ms = form.interval_ms;
    // Modbus TCP has no line, so no gap between frames to keep.
    p.inter_frame_us = form.transport_choice == TransportKind::ModbusTcp ? std::nullopt : form.inter_frame_us;
    p.live_plant = form.live_plant;
    p.read_only = form.read_only;
    p.readback = form.readback;
    p.allow_broadcast = form.allow_broadcast;
    p.max_per_read = max_per_read_of(form.max_per_read);
    p.retries = form.retries;
    p.notation = form.notation;
    p.devices = form.id ? form.devices : first_device(form, maps);
    return p;
}

std::vector<SecretOp> secret_ops(const ConnectionForm& form) {
    const auto& ssh = form.ssh;
    const bool fresh = !form.id;
    // A new connection counts both secrets as saved, which is what makes the branches below remove
    // whatever an earlier connection left under the same id.
    const bool password_saved = fresh || ssh.password_saved, passphrase_saved = fresh || ssh.passphrase_saved;
    std::vector<SecretOp> ops;
    // The tunnel counts just for the two transports that run over TCP. A form switched to serial
    // therefore removes its saved secrets even if the tunnel switch is still on.
    const bool tunnel = ssh.enabled && (form.transport_choice == TransportKind::ModbusTcp || form.transport_choice == TransportKind::RtuOverTcp);
    if (tunnel && ssh.key_method) {
        // A typed secret is saved, a blank one on a new connection is removed, and a blank one on
        // an edited connection yields no operation, so the stored secret stays. For example, a new
        // tunnel with a typed password gives two operations: save the password, remove the
        // passphrase.
        if (!ssh.passphrase.empty()) ops.push_back({true, true});
        else if (fresh) ops.push_back({false, true});
        if (password_saved) ops.push_back({false, false});
    } else if (tunnel) {
        if (!ssh.password.empty()) ops.push_back({true, false});
        else if (fresh) ops.push_back({false, false});
        if (passphrase_saved) ops.push_back({false, true});
    } else {
        if (password_saved) ops.push_back({false, false});
        if (passphrase_saved) ops.push_back({false, true});
    }
    return ops;
}

std::optional<std::string> apply_secret_ops(hvx_core::SecretStore& store, const std::string& id,
                                            const std::vector<SecretOp>& ops, const SshSection& ssh) {
    for (const SecretOp& op : ops) {
        // `op.passphrase` picks both the entry's name and the text written to it, so the two must
        // keep following the same flag.
        const std::string name = plugin::ssh_secret_name(id, op.passphrase);
        const auto done = op.save ? store.write(name, hvx_core::Secret(op.passphrase ? ssh.passphrase : ssh.password))
                                  : store.erase(name);
        if (done) continue;
        HVX_WARN("secrets", fmt::format("could not {} an SSH secret of {}: {}", op.save ? "save" : "remove", id, done.error()),
                 {"id", id});
        // Returning here skips the operations that follow. `secret_ops` puts a save ahead of the
        // removals, so a failed save has not yet removed the other secret.
        if (op.save) return done.error();
    }
    return std::nullopt;
}

std::string save_summary(const mb_engine::ConnectionProfile& profile) {
    // The visitor has one lambda for each kind of transport, so a new kind fails to compile until
    // it gets a line here.
    const std::string transport = std::visit(
        hvx_core::overloaded{
            [](const mb_engine::RtuTransport& t) { return fmt::format("RTU \u00B7 {} {}", t.line.baud, t.line.fmt()); },
            [](const mb_engine::TcpTransport& t) { return fmt::format("TCP \u00B7 {}{}", hvx_core::host_port(t.host, t.port), via(t.ssh)); },
            [](const mb_engine::RtuOverTcpTransport& t) {
                return fmt::format("RTU over TCP \u00B7 {}{}", hvx_core::host_port(t.host, t.port), via(t.ssh));
            },
            [](const mb_engine::SimulatorTransport&) { return std::string("Simulator \u00B7 RTU + TCP"); },
        },
        profile.transport.value);
    return fmt::format("{} \u00B7 {}", profile.name, transport);
}

namespace {

// What a stored profile's outcome does beyond the dialog: a failed new connection leaves neither its
// list entry nor its secrets behind; a saved one queues its commands and leaves its toast.
struct StoredOutcome {
    mb_engine::ConnectionProfile profile;
    // One removal for each secret this save wrote. It is used when the write of a new connection
    // fails.
    std::vector<SecretOp> undo;
    SshSection ssh;
    std::string serial_path;
    // True for a connection that had no id before this save. Cleanup after a failed write depends
    // on it, because an edited connection still has its earlier profile in the store and needs its
    // entry.
    bool fresh = false;
    bool connect = false;
    // Port access was already known to be refused at the time of the save. It changes the toast of
    // a plain save; a save that also connects is stopped earlier in that case.
    bool refused = false;

    // Runs when the store answers, which may be frames after the button was pressed. It works from
    // its own copies and the view it is given, so it does not depend on the dialog still existing.
    void operator()(const hvx_core::Status& saved, plugin::ViewCtx& view) const {
        const std::string& id = profile.id;
        if (!saved) {
            // A connection that was never saved must not leave secrets behind under its id.
            const auto secrets = view.store().secrets ? view.store().secrets->get() : std::nullopt;
            if (fresh && !undo.empty() && secrets) {
                // The job gets copies of everything it needs because it runs on the worker after
                // this call has returned. Its result can be ignored: the list holds removals, and
                // those log their own failures.
                auto job = [store = *secrets, id, undo = undo, ssh = ssh](std::chrono::milliseconds) {
                    (void)apply_secret_ops(*store, id, undo, ssh);
                };
                if (!view.sink.spawn_secrets_job(std::move(job)))
                    HVX_WARN("secrets", fmt::format("could not remove an SSH secret of {}: no worker thread", id), {"id", id});
            }
            if (fresh) view.sink.forget_unsaved_connection(id);
            return;
        }
        HVX_INFO("store", fmt::format("saved connection {} ({})", profile.name, id), {"id", id});
        std::string summary = save_summary(profile);
        std::string glyph(icons::check_circle_2);
        if (!connect && refused) {
            summary = fmt::format("{} \u00B7 fix {} access before connecting", profile.name, serial_path);
            glyph = icons::alert_circle;
        }
        if (connect) {
            // The engine is sent the profile before the request to open it, because the request
            // carries just the id.
            view.sink.send(mb_engine::engine::Command{mb_engine::engine::Command::Upsert{profile}});
            view.sink.queue(plugin::ModbusAction{plugin::ModbusAction::OpenConnection{id}});
        } else {
            view.sink.send(mb_engine::engine::Command{mb_engine::engine::Command::Add{profile}});
        }
        view.sink.mark_status_stale();
        view.sink.toast(halvex::request::ShowToast{connect ? "Connecting" : "Connection saved", std::move(summary), std::move(glyph)});
    }
};

// Hands the profile of a save whose secrets are done to the store; the dialog waits for the write.
bool store_profile(NewConnDialog& dialog, plugin::ViewCtx& view, PendingSave run) {
    // `run` is copied here because it is moved into `dialog.saving` below. The form's SSH section
    // is copied too, so that later edits cannot reach the cleanup job.
    StoredOutcome outcome{run.profile, run.undo, dialog.form.ssh, dialog.form.serial_path, !dialog.form.id, run.connect, run.refused};
    auto [tx, rx] = hvx_core::channel<hvx_core::Status>();
    view.sink.save_connection(run.profile, [outcome = std::move(outcome), tx = std::move(tx)](const hvx_core::Status& saved, plugin::ViewCtx& view) {
        // The outcome runs before the answer is sent. When the dialog sees the answer and closes,
        // the commands and the toast are already queued.
        outcome(saved, view);
        tx.send(saved);
    });
    // Setting `written` moves the save into its second phase: from now on `finish_save` polls this
    // channel and no longer looks at the worker's reply.
    run.written = std::move(rx);
    dialog.saving = std::move(run);
    return false;
}

// The end of a save whose profile went to the store: true once written (the dialog closes), else
// the store's error shows in the dialog.
bool finish_store(NewConnDialog& dialog) {
    auto answer = dialog.saving->written->try_recv();
    if (answer.status == hvx_core::RecvStatus::Empty) return false;
    // The save is over whatever the answer was. Clearing `saving` also lets the user press Save
    // again after an error.
    dialog.saving.reset();
    if (answer.status == hvx_core::RecvStatus::Value && *answer.value) return true;
    // A channel that ended without a value means the callback was dropped before it could answer.
    const std::string why = answer.status == hvx_core::RecvStatus::Value ? answer.value->error() : std::string("the save was lost");
    dialog.save_error = fmt::format("Could not save the connection: {}", why);
    return false;
}

void refuse_secret(NewConnDialog& dialog, std::string_view why) {
    // Opens the SSH page, so the message appears beside the fields it concerns.
    dialog.section = Section::SshTunnel;
    dialog.save_error = fmt::format("Could not save the SSH secret: {}", why);
}

}  // namespace

bool save(NewConnDialog& dialog, plugin::ViewCtx& view, bool connect) {
    // A second press while a save is waiting is ignored; otherwise it would replace the pending
    // save and lose its reply.
    if (dialog.saving) return false;
    dialog.save_error.reset();
    if (!apply_checks(dialog)) {
        // The form's messages take over from an earlier test result, so that result is cleared.
        dialog.test = {};
        return false;
    }
    const bool refused = refused_for_permission(dialog);
    const auto* port = named_port(dialog);
    const std::string port_name = port ? port->device : dialog.form.serial_path;
    // Connecting to a port that is known to refuse access could not work, so nothing is stored and
    // the reason appears as a test result. A plain Save goes on, since the profile is useful once
    // access is fixed.
    if (connect && refused) {
        dialog.section = Section::Endpoint;
        dialog.test.state = TestRun::Done{TestOutcome{fmt::format("Permission denied opening {}", port_name),
                                                      "not saved; fix access or press Save to keep the profile", false, true}};
        return false;
    }
    const store::ConnectionStore& store = view.store();
    const bool fresh = !dialog.form.id;
    // A new connection's id is derived from its name and the store. An edited one keeps its id
    // even when it is renamed, so its secrets are still found under it.
    std::string id = fresh ? slug(store, trim(dialog.form.name)) : *dialog.form.id;
    PendingSave run{{}, profile_from_form(dialog.form, id, view.known_sites(), store.maps), {}, connect, refused};

    const auto ops = secret_ops(dialog.form);
    // The undo list has an entry for each secret that will be written and none for removals, since
    // a removed secret cannot be put back.
    for (const SecretOp& op : ops)
        if (op.save) run.undo.push_back({false, op.passphrase});
    // Decides how strict the rest is: a secret that cannot be saved stops the whole save, while a
    // removal that cannot run is logged and the profile is still stored.
    const bool writes = !run.undo.empty();
    hvx_core::SecretCell::Value secrets;
    if (store.secrets)
        if (auto got = store.secrets->get()) secrets = *got;
    if (!ops.empty() && !secrets) {
        HVX_WARN("secrets", fmt::format("could not {} an SSH secret of {}: the secret store is not available", writes ? "save" : "remove", id),
                 {"id", id});
        if (writes) {
            refuse_secret(dialog, "the secret store is not available");
            return false;
        }
    } else if (!ops.empty()) {
        // The store may wait on the desktop's secret service (a keyring's unlock prompt): the worker
        // runs the operations. Removals alone hold nothing up; a typed secret must be stored first.
        auto [tx, rx] = hvx_core::channel<std::optional<std::string>>();
        // The job owns copies of the operations and of the SSH section, typed secrets included,
        // because the form can change while the worker is busy.
        auto job = [secrets, id, ops, ssh = dialog.form.ssh, tx = std::move(tx)](std::chrono::milliseconds) {
            tx.send(apply_secret_ops(*secrets, id, ops, ssh));
        };
        if (!view.sink.spawn_secrets_job(std::move(job))) {
            HVX_WARN("secrets", fmt::format("could not {} an SSH secret of {}: no worker thread", writes ? "save" : "remove", id), {"id", id});
            if (writes) {
                refuse_secret(dialog, "no worker thread");
                return false;
            }
        } else if (writes) {
            run.reply = std::move(rx);
            dialog.saving = std::move(run);
            // Polls once straight away in case the worker has already answered. Otherwise this
            // returns false and later frames do the polling.
            return finish_save(dialog, view);
        }
    }
    // Reached when there are no operations, or just removals. Running removals continue on the
    // worker while the profile is written, and their answer is not read.
    return store_profile(dialog, view, std::move(run));
}

bool finish_save(NewConnDialog& dialog, plugin::ViewCtx& view) {
    if (!dialog.saving) return false;
    // Must come before the look at `reply`, because a save without typed secrets reaches this
    // phase with no worker reply set.
    if (dialog.saving->written) return finish_store(dialog);
    auto answer = dialog.saving->reply.try_recv();
    if (answer.status == hvx_core::RecvStatus::Empty) return false;
    // The pending save is taken out before it is cleared, since `store_profile` puts it back into
    // `dialog.saving` for the second phase.
    PendingSave run = std::move(*dialog.saving);
    dialog.saving.reset();
    if (answer.status != hvx_core::RecvStatus::Value || !answer.value) {
        refuse_secret(dialog, "the secrets worker stopped");
        return false;
    }
    // The answer is itself an optional: empty means all secrets were stored, a text is the error.
    // Receiving a value is therefore not yet success.
    if (const std::optional<std::string>& failed = *answer.value) {
        refuse_secret(dialog, *failed);
        return false;
    }
    // Returns false, because the write has just been handed over. The dialog can close on a later
    // call at the earliest.
    return store_profile(dialog, view, std::move(run));
}

}  // namespace mb_ui::connection_dialog
