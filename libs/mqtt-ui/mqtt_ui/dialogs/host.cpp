/*
 * Runs the one open MQTT dialog and the password work behind it. DialogHost::show() first collects
 * finished secret answers, then moves the dialog out of its slot, draws it by type, sends the
 * commands it queued and puts it back unless it closed or another took the slot. SecretJobs runs
 * reads and writes on worker threads, one at a time in the order they were started, and passes
 * results back through Answers under its mutex.
 */
#include <mqtt_ui/dialogs/host.hpp>

#include <mqtt_ui/views/page_copy.hpp>
#include <mqtt_ui/publish/dialog.hpp>
#include <mqtt_ui/discovery/step.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::dialogs {
namespace {

using connection_dialog::ConnectionDialog;
using connection_dialog::find_profile;
using plugin::SecretCache;
using connection_dialog::show_connection;
// One frame of a dialog that follows its request in the engine's records: drawn from a copy of the
// connection's entry taken under the engine's read lock, so that what it shows comes from one view
// of the engine's state and the lock is let go before drawing.
template <class Dialog, class Show>
bool show_tracked(tessel_ui::Context& ui, Dialog& d, HostEnv& env, DialogHost& host, std::vector<mqtt_engine::EngineCommand>& queue,
                  std::string_view glyph, Show&& show) {
    const store::Profile* saved = find_profile(env.store.profiles, d.conn);
    if (!saved) return true;  // the connection was deleted
    const store::Profile copy = *saved;
    const auto now_ms = static_cast<std::int64_t>(env.ctx.now_ms);
    mqtt_engine::shared::State state;
    if (env.engine)
        env.engine->shared()->read([&](const mqtt_engine::shared::State& live) { views::take_page_copy(state, live, d.conn, now_ms); });
    // The next request number is offered on every frame but used up only when a command is queued:
    // frames may see 7 again and again, the command goes out, and the next frame sees 8.
    auto frame = show(ui, d, copy, state.find(d.conn), now_ms, host.next_request);
    if (frame.command) {
        queue.push_back(std::move(*frame.command));
        ++host.next_request;
    }
    if (frame.notice) dialog_notice(env.ctx, std::move(frame.notice->first), std::move(frame.notice->second), glyph);
    return frame.close;
}

}  // namespace

void dialog_notice(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string_view glyph) {
    ctx.request(halvex::request::ShowToast{std::move(title), std::move(detail), std::string(glyph), halvex::Tone::None});
}

// Numbers are handed out in call order and a worker waits for its own, so a read started after a
// write of the same name runs once that write has finished. The worker list and the counter have
// no lock, so calls have to come from one thread.
void SecretJobs::start(std::function<void(Answers&)> job) {
    std::erase_if(workers_, [](const hvx_core::WorkerThread& t) { return t.finished(); });
    workers_.emplace_back("mqtt-secrets", [job = std::move(job), answers = answers_, number = started_++] {
        {
            std::unique_lock lock(answers->mutex);
            // Of jobs 0, 1 and 2, job 2 may wake first but waits until the turn is 2. The lock
            // ends with this block, before the job runs, so collecting answers does not wait for a
            // slow store.
            answers->turn_ended.wait(lock, [&] { return answers->turn == number; });
        }
        // The next job's turn comes however this one ends.
        struct PassTurn {
            Answers& answers;
            ~PassTurn() {
                {
                    std::lock_guard lock(answers.mutex);
                    ++answers.turn;
                }
                // Everyone is woken because only the job with the matching number can go on;
                // waking a single one could pick another and leave the rest asleep.
                answers.turn_ended.notify_all();
            }
        } pass{*answers};
        job(*answers);
    });
}

void SecretJobs::write(hvx_core::SecretStore& secrets, std::string name, hvx_core::Secret password) {
    start([store = hvx_core::share_store(secrets), name = std::move(name), password = std::move(password)](Answers& answers) {
        if (auto written = store->write(name, password); !written) {
            std::lock_guard lock(answers.mutex);
            answers.write_failures.push_back(std::move(written.error()));
        }
    });
}

void SecretJobs::read(hvx_core::SecretStore& secrets, std::string id, std::string name) {
    start([store = hvx_core::share_store(secrets), id = std::move(id), name = std::move(name)](Answers& answers) {
        ReadAnswer answer{id, store->read(name)};
        std::lock_guard lock(answers.mutex);
        answers.reads.push_back(std::move(answer));
    });
}

std::vector<std::string> SecretJobs::take_write_failures() {
    std::lock_guard lock(answers_->mutex);
    std::vector<std::string> out(std::make_move_iterator(answers_->write_failures.begin()),
                                 std::make_move_iterator(answers_->write_failures.end()));
    answers_->write_failures.clear();
    return out;
}

std::vector<SecretJobs::ReadAnswer> SecretJobs::take_reads() {
    std::lock_guard lock(answers_->mutex);
    std::vector<ReadAnswer> out(std::make_move_iterator(answers_->reads.begin()), std::make_move_iterator(answers_->reads.end()));
    answers_->reads.clear();
    return out;
}

// All workers share one deadline: with a bound of 500 ms, a first worker that takes 300 leaves 200
// for the second. Once time is up the rest are only checked with a zero wait. Without workers the
// answer is true.
bool SecretJobs::join_for(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all = true;
    for (auto& worker : workers_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (worker.joinable() && !worker.join_for(std::max(left, std::chrono::milliseconds(0)))) all = false;
    }
    return all;
}

void DialogHost::open_connection(const std::vector<store::Profile>& profiles, std::optional<std::string_view> id,
                                 std::optional<std::string_view> site, const halvex::PluginCtx& ctx,
                                 const SecretCache& secret_cache) {
    // The form opens without waiting for the password, which show() puts in the cache on a later
    // frame.
    if (id && !secret_cache.contains(*id) && find_profile(profiles, *id))
        secret_jobs.read(ctx.secrets, std::string(*id), fmt::format("mqtt/{}/password", *id));
    if (const store::Profile* saved = id ? find_profile(profiles, *id) : nullptr) {
        dialog = ConnectionDialog{connection_dialog::form_from_profile(*saved)};
        return;
    }
    std::string chosen = site ? std::string(*site) : !ctx.sites.empty() ? ctx.sites.front().id : std::string("bench");
    dialog = ConnectionDialog{connection_dialog::default_form(chosen)};
}

// A missing or read-only connection returns false and leaves any open dialog in place; success
// replaces it.
bool DialogHost::open_subscribe(const std::vector<store::Profile>& profiles, std::string_view id) {
    const store::Profile* saved = find_profile(profiles, id);
    if (!saved || saved->safety == store::Safety::ReadOnly) return false;
    subscriptions::SubscribeDialog opened;
    opened.conn = std::string(id);
    dialog = std::move(opened);
    return true;
}

void DialogHost::show(tessel_ui::Context& ui, HostEnv& env) {
    for (std::string& failure : secret_jobs.take_write_failures())
        dialog_notice(env.ctx, "The password was not saved", std::move(failure), tessel_ui::icons::x_circle);
    for (SecretJobs::ReadAnswer& answer : secret_jobs.take_reads()) {
        // Three outcomes: an error is reported, an entry without a password is passed over, and a
        // password is cached unless one got there first, so a newer one is not overwritten.
        if (!answer.password) dialog_notice(env.ctx, "The saved password could not be read", answer.password.error(), tessel_ui::icons::x_circle);
        else if (*answer.password && !env.secret_cache.contains(answer.id)) env.secret_cache.emplace(answer.id, std::move(**answer.password));
    }
    // Answers are handled above this return, so a failed write is reported even after its dialog
    // has closed.
    if (!dialog) return;
    // With the slot empty, a dialog opened through the host while this one draws can be told apart
    // at the end and is not overwritten.
    dialogs::MqttDialog taken = std::move(*dialog);
    dialog.reset();

    std::vector<mqtt_engine::EngineCommand> queue;
    bool close = false;
    std::visit(hvx_core::overloaded{
                   [&](subscriptions::SubscribeDialog& d) {
                       const store::Profile* saved = find_profile(env.store.profiles, d.conn);
                       if (!saved) {
                           close = true;  // the connection was deleted: gone without a word
                           return;
                       }
                       const store::Profile copy = *saved;
                       const subscriptions::SubscribeFrame frame = show_subscribe(ui, d, copy);
                       if (frame.subscribe) {
                           // The command is queued and the dialog closes even when saving the
                           // profile fails; the notice tells the user.
                           subscriptions::Subscription made = subscribe(d, copy);
                           queue.push_back(std::move(made.command));
                           if (auto saved_store = env.store.upsert(std::move(made.profile)); !saved_store)
                               dialog_notice(env.ctx, "Not saved", saved_store.error(), tessel_ui::icons::x_circle);
                       }
                       close = frame.close || frame.subscribe;
                   },
                   [&](ConnectionDialog& d) { close = show_connection(ui, d, env, *this, queue); },
                   [&](publish::PublishDialog& d) {
                       close = show_tracked(ui, d, env, *this, queue, d.clear ? tessel_ui::icons::eraser : tessel_ui::icons::send,
                                            publish::publish_dialog);
                   },
                   [&](sparkplug::RebirthDialog& d) { close = show_tracked(ui, d, env, *this, queue, tessel_ui::icons::repeat, sparkplug::show_rebirth); },
                   [&](discovery::DiscoverDialog& d) { close = discovery::show_discovery(ui, d, env, *this); },
               },
               taken);

    // Sent after drawing, in the order queued; without an engine the commands are dropped.
    if (env.engine)
        for (auto& command : queue) env.engine->send(std::move(command));
    if (!close && !dialog) dialog = std::move(taken);
}

}  // namespace mqtt_ui::dialogs
