// The new/edit connection dialog around its form: title, buttons and status line, the test, and
// saving (the profile to the store, the typed password to the secret store, never to the file).
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/connection_dialog/dialog.hpp>
#include <mqtt_ui/connection_dialog/form_view.hpp>
#include <mqtt_ui/connection_dialog/form_widgets.hpp>
#include <mqtt_ui/dialogs/form_widgets.hpp>
#include <mqtt_ui/dialogs/host.hpp>

#include <mqtt_ui/plugin/ids.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace mqtt_ui::connection_dialog {
namespace {

using dialogs::DialogHost;
using dialogs::dialog_notice;
using dialogs::HostEnv;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

// The button pressed in this frame. It is noted while the footer is drawn and carried out after
// show_dialog returns.
enum class SaveRequest : std::uint8_t { None, Save, SaveAndConnect };

// The id under which the dialog's UI state is kept, and which forget_dialog needs again on
// closing. Each edited profile gets an id from the hash of its own id, so state does not carry
// over from one to another; new connections share one.
std::string modal_id(const NewConnForm& form) {
    return form.editing ? fmt::format("mq-conn-{:x}", std::hash<std::string>{}(*form.editing)) : std::string("mq-conn-new");
}

// The line beside "Test": the form's problem, else the test's state.
TextJob status_job(const NewConnForm& form, const std::optional<std::string>& problem, const tessel_ui::theme::Colours& c) {
    TextJob job;
    const auto text = TextFormat::simple(FontId::proportional(12), c.text);
    const auto secondary = TextFormat::simple(FontId::proportional(12), c.text_secondary);
    // A form problem hides the result of an earlier test. When there is neither a problem nor a
    // test, the job stays empty and takes up no text.
    if (problem) {
        job.append(*problem, 0, TextFormat::simple(FontId::proportional(12), c.bad));
    } else if (std::holds_alternative<TestRunning>(form.test)) {
        job.append("Connecting…", 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
    } else if (const auto* answered = std::get_if<TestAnswered>(&form.test)) {
        job.append("✓ ", 0, TextFormat::simple(FontId::proportional(12), c.good));
        job.append(answered->headline, 0, text);
        job.append("  " + answered->detail, 0, secondary);
    } else if (const auto* failed = std::get_if<TestFailed>(&form.test)) {
        job.append("✕ ", 0, TextFormat::simple(FontId::proportional(12), c.bad));
        job.append(failed->message, 0, text);
        if (!failed->detail.empty()) job.append("  " + failed->detail, 0, secondary);
    }
    job.wrap.max_width = 360;
    job.wrap.max_rows = 2;
    return job;
}

std::optional<ConnectionTest> judge_in_engine(const mqtt_engine::engine::EngineHandle* engine, const TestRunning& running,
                                              std::int64_t now_ms) {
    // Without an engine there is nothing to judge, so no verdict is returned. The entry is found
    // and judged inside read, so the found entry is not used after the callback ends.
    if (!engine) return std::nullopt;
    return engine->shared()->read([&](const mqtt_engine::shared::State& state) {
        return judge_test(running, state.find(running.session), now_ms);
    });
}

bool held_in_engine(const mqtt_engine::engine::EngineHandle* engine, std::string_view conn_id) {
    if (!engine) return false;
    return engine->shared()->read(
        [&](const mqtt_engine::shared::State& state) { return holds_session(state.find(conn_id)); });
}

}  // namespace

// Stores the password and then the profile, and connects if asked. False means that the profile
// was not saved and the dialog should stay open. A failed connect still gives true, since the
// profile is saved by then.
bool save_connection_form(NewConnForm& form, bool and_connect, HostEnv& env, DialogHost& host) {
    std::vector<std::string> taken(env.ctx.connection_ids.begin(), env.ctx.connection_ids.end());
    // A new profile whose save failed earlier keeps the id from that attempt. A fresh one would
    // separate it from the password already stored under the first.
    const std::optional<std::string>& known = form.editing ? form.editing : form.kept_as;
    const std::string id = known ? *known : plugin::unique_profile_id(form.name, env.store.profiles, taken);
    const store::Profile* edited = known ? find_profile(env.store.profiles, id) : nullptr;
    store::Profile profile = connection_dialog::build_profile(form, id, edited);

    // An empty field writes nothing, so a password stored earlier stays. The cache gets its copy
    // first, because the write job then takes the value by move.
    if (!form.password.empty()) {
        hvx_core::Secret password(form.password);
        env.secret_cache.insert_or_assign(id, password);
        if (env.secrets) host.secret_jobs.write(*env.secrets, fmt::format("mqtt/{}/password", id), std::move(password));
    }
    // The certificate paths may have changed: the next look-up reads the file again.
    env.cert_cache.erase(id);

    // Copied now, because upsert takes the profile by move and the notice at the end still needs
    // both.
    const std::string name = profile.name;
    const std::string url = profile.url;
    if (auto saved = env.store.upsert(std::move(profile)); !saved) {
        if (!form.editing) form.kept_as = id;
        dialog_notice(env.ctx, "Not saved", saved.error(), icons::x_circle);
        return false;
    }
    env.ctx.request(halvex::request::RevealConnection{id});
    if (and_connect) {
        env.note_connect_requested(id);
        // Where env.connect is not set, this counts as success and the session tab is opened.
        if (auto connected = env.connect ? env.connect(id) : hvx_core::ok(); connected)
            env.ctx.request(halvex::OpenTab{proto::tab_key(plugin::WorkspaceTab::Session, id)});
        else
            dialog_notice(env.ctx, "Not connected", connected.error(), icons::x_circle);
    }
    dialog_notice(env.ctx, fmt::format("{} saved", name), and_connect ? fmt::format("Connecting to {}", url) : "Not connected",
                  icons::check_circle_2);
    return true;
}

// Draws one frame of the dialog and returns true when it should close. The test is judged first,
// then the form is drawn, and the buttons are carried out last, so that nothing is saved or
// started in the middle of drawing.
bool show_connection(tessel_ui::Context& ui, ConnectionDialog& dialog, HostEnv& env, DialogHost& host,
                     std::vector<mqtt_engine::EngineCommand>& queue) {
    NewConnForm& form = dialog.form;
    const auto now_ms = std::int64_t(env.ctx.now_ms);
    std::vector<std::pair<std::string, std::string>> sites;
    for (const auto& site : env.ctx.sites) sites.emplace_back(site.id, site.name);

    const bool waiting = watch_test(
        form, [&](const TestRunning& running) { return judge_in_engine(env.engine, running, now_ms); }, queue);
    // A running test changes without any input from the user, so a new frame is asked for every
    // 100 ms to judge it again.
    if (waiting) ui.request_repaint_after(std::chrono::milliseconds(100));

    const auto table = connection_dialog::section_table(form);
    const auto problem = connection_dialog::form_problem(form);
    // Kept apart from problem because it blocks less: a form with a send guard can still be saved,
    // but not saved and connected in one step.
    const bool refused = connection_dialog::send_guard(form).has_value();
    std::uint8_t protocol_request = connection_dialog::no_protocol_request;
    SaveRequest save = SaveRequest::None;
    bool test = false;
    bool cancel = false;
    const std::string id = modal_id(form);

    const tessel_ui::chrome::DialogFrame frame{
        .id = id, .title = form.editing ? "Edit connection" : "New connection", .icon = icons::server, .width = 820};
    const bool dismissed = tessel_ui::chrome::show_dialog(
        ui, frame, [&](Ui& body) { connection_dialog::form(body, table, form, protocol_request, sites); },
        [&](Ui& footer) {
            if (widgets::button(footer, {.label = "Save and connect", .kind = widgets::ButtonKind::Primary,
                                         .enabled = !problem && !refused})
                    .clicked_or_activated())
                save = SaveRequest::SaveAndConnect;
            // The check on save lets "Save and connect" win if both buttons report a press in the
            // same frame.
            if (widgets::button(footer, {.label = "Save", .enabled = !problem}).clicked_or_activated() && save == SaveRequest::None)
                save = SaveRequest::Save;
            if (widgets::button(footer, {.label = "Cancel"}).clicked_or_activated()) cancel = true;
            // "Test" and its status line at the left end of the footer.
            const tessel_ui::Rect left({footer.max_rect().min.x, footer.max_rect().min.y},
                                       {footer.cursor().x - 16, footer.max_rect().max.y});
            footer.child(left, footer.make_id("mq-conn-test"), [&](Ui& area) {
                area.horizontal([&](Ui& row) {
                    row.set_spacing({10, 0});
                    // A second test cannot be started while one is running, so form.test describes
                    // one test at a time.
                    const bool running = std::holds_alternative<TestRunning>(form.test);
                    if (widgets::button(row, {.icon = icons::plug, .label = "Test", .enabled = !problem && !running})
                            .clicked_or_activated())
                        test = true;
                    TextJob status = status_job(form, problem, row.colours());
                    // Replaces the 360 set in status_job by the space left beside the button,
                    // within bounds: 200 stays 200, 30 becomes 60 and 500 becomes 360.
                    status.wrap.max_width = std::clamp(row.available_width(), 60.0f, 360.0f);
                    const auto galley = row.fonts().layout(status);
                    const tessel_ui::Response r = row.allocate(galley->size, tessel_ui::Sense::Hover);
                    if (r.visible) row.painter().galley(r.rect.min, *galley, row.colours().text);
                });
            });
        });

    if (test) {
        const SessionLookup held = [&](std::string_view conn_id) { return held_in_engine(env.engine, conn_id); };
        start_test(form, env.store.profiles, held, env.secret_cache, host.next_request, now_ms, queue);
    }
    bool saved = false;
    if (save != SaveRequest::None) saved = save_connection_form(form, save == SaveRequest::SaveAndConnect, env, host);

    bool close = false;
    // Another protocol was picked in the form. The application is asked for that protocol's
    // dialog, and this one closes in its favour.
    if (protocol_request != connection_dialog::no_protocol_request) {
        env.ctx.request(halvex::request::NewConnection{static_cast<halvex::ProtocolKind>(protocol_request)});
        close = true;
    } else {
        // A failed save leaves all three false, so the dialog stays open with what was typed.
        close = saved || cancel || dismissed;
    }
    if (close) {
        // Closing does not end a running test by itself. The queued command drops its session,
        // which nobody would be watching any more.
        if (const auto* running = std::get_if<TestRunning>(&form.test)) queue.push_back(forget_test(*running));
        tessel_ui::chrome::forget_dialog(ui, id);
    }
    return close;
}

}  // namespace mqtt_ui::connection_dialog
