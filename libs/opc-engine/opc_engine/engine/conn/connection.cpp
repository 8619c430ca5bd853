/*
 * Runs one server connection as a single loop that waits on commands, the shutdown watch, finished
 * tasks, tapped traffic and the stack's session events, and then looks at the sources once per
 * pass. Slow work goes to spawned tasks, which get the session through a watch and report their
 * end through one shared notice. What the user sees is written into the connection's record in the
 * shared state, found by its id on each write. Handlers don't tear anything down themselves: they
 * set a flag that ends the loop, and a second flag if the end is a failure. The closing step then
 * answers open requests, aborts the tasks and waits for them before the session is let go.
 */
#include <opc_engine/engine/conn/connection.hpp>

#include <opc_engine/engine/alarms/event_sink.hpp>

#include <opc_engine/engine/conn/log_target.hpp>
#include <opc_engine/engine/conn/tap_queue.hpp>
#include <opc_engine/engine/conn/traffic.hpp>
#include <opc_engine/engine/conn/trust.hpp>
#include <opc_engine/engine/conn/upkeep.hpp>
#include <opc_engine/engine/debug_text.hpp>
#include <opc_engine/engine/sub/handler.hpp>
#include <opc_engine/engine/sub/task.hpp>
#include <opc_engine/stack/session_stream.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/watch.hpp>

#include <ua/wire/error.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <random>

namespace opc_engine::engine::conn {
namespace {

// Upper bound on the tapped events taken in one pass, so that heavy traffic can't hold up commands
// and session events.
constexpr std::size_t batch_size = 256;

void log_finished() { HVX_INFO(log_target, "connection finished"); }

// A running task of the connection's set, with the request it answers (none for the namespace read)
// and, for a service task, whether its request went out.
struct SetTask {
    std::shared_ptr<TaskControl> control;
    std::optional<RequestId> request;
    // Null for tasks that aren't services; end() reads a null as not sent.
    std::shared_ptr<const bool> sent{};
};

// The answer of a request whose connection ended before it was done. One that went out may have
// been carried out by the server: its answer was lost with the connection, which the status says.
shared::EngineError ended_before_answer(ConnId conn, bool sent) {
    if (!sent) return {fmt::format("the connection {} ended", opc_engine::text(conn)), std::nullopt};
    return {fmt::format("the connection {} ended before the server answered", opc_engine::text(conn)),
            ua::status::Bad_ConnectionClosed};
}

// The commands that each get a task of their own. A command type in neither this list nor
// is_subscription, nor tested by name in handle(), ends as an error on the connection.
bool is_service(const Command& c) {
    return std::holds_alternative<Browse>(c) || std::holds_alternative<Read>(c) ||
           std::holds_alternative<BrowseReferences>(c) || std::holds_alternative<Write>(c) ||
           std::holds_alternative<Call>(c) || std::holds_alternative<ReadMethodArguments>(c) ||
           std::holds_alternative<HistoryReadRaw>(c) || std::holds_alternative<HistoryReadProcessed>(c) ||
           std::holds_alternative<HistoryReadNext>(c) || std::holds_alternative<HistoryRelease>(c) ||
           std::holds_alternative<CreateEventSubscription>(c) || std::holds_alternative<ConditionRefresh>(c) ||
           std::holds_alternative<Acknowledge>(c) || std::holds_alternative<Confirm>(c);
}

// The commands that must reach the one subscription task in the order they came, instead of
// running side by side as services do.
bool is_subscription(const Command& c) {
    return std::holds_alternative<CreateSubscription>(c) || std::holds_alternative<AddItems>(c) ||
           std::holds_alternative<RemoveItems>(c) || std::holds_alternative<ModifyItems>(c) ||
           std::holds_alternative<ModifySubscription>(c) || std::holds_alternative<DeleteSubscription>(c) ||
           std::holds_alternative<SetPublishing>(c);
}

// Every source the loop waits on at once; a source of null is not waited on this pass. Every one
// is armed even when an earlier one is ready; the waiter disarms after every arm, which takes
// back the wakers left in the others.
struct Sources {
    hvx_core::Receiver<Command>* commands = nullptr;
    hvx_core::WatchReceiver<bool>* shutdown = nullptr;
    hvx_core::ChangeNotice* tasks = nullptr;
    TapQueue* tap = nullptr;
    hvx_core::Receiver<stack::SessionEvent>* events = nullptr;

    // The result is gathered with |=, which has no short circuit, so a ready source doesn't keep
    // the later ones from being armed.
    bool arm(const std::function<void()>& waker) {
        bool ready = false;
        if (commands) ready |= commands->arm(waker);
        if (shutdown) ready |= shutdown->arm(waker);
        if (tasks) ready |= tasks->arm(waker);
        if (tap) ready |= tap->arm(waker);
        if (events) ready |= events->arm(waker);
        return ready;
    }
    void disarm() {
        if (commands) commands->disarm();
        if (shutdown) shutdown->disarm();
        if (tasks) tasks->disarm();
        if (tap) tap->disarm();
        if (events) events->disarm();
    }
};

// State and loop of one connection. Two flags steer its end: ended_ stops the loop, and failed_
// tells end() to keep the failure already written instead of setting Closed. A handler that fails
// the connection must set both.
class Connection {
public:
    explicit Connection(ConnectionStart start, asio::any_io_executor executor)
        : start_(std::move(start)), executor_(std::move(executor)),
          tap_(std::make_shared<TapQueue>()), task_ended_(std::make_shared<hvx_core::ChangeNotice>()),
          session_watch_(SessionSlot{}),
          trust_{*start_.shared, *start_.settings, start_.conn, start_.persist, pending_, trusted_} {
        // Room for two full batches, 512 events, kept for the connection's life because the same
        // vector is refilled in each pass.
        batch_.reserve(batch_size * 2);
        // The facts known before the first connect go into the failure context here; the channel
        // flags and the rejected folder are added later, as they are seen. Without an own
        // certificate the thumbprint stays empty.
        context_.own_thumbprint = start_.shared->read([](const shared::State& s) {
            return s.own_certificate ? s.own_certificate->sha1 : std::string();
        });
        context_.secured = start_.profile.policy != SecurityPolicy::None;
        // Made last, since the stream takes the executor, the profile and a sink onto tap_, which
        // must all exist by then.
        stream_ = make_stream();
    }

    asio::awaitable<void> run() {
        while (!ended_) {
            Sources sources;
            // A source whose end was seen is left null, so that a closed channel can't wake the
            // loop again and again.
            if (commands_open_) sources.commands = &start_.commands;
            if (shutdown_open_) sources.shutdown = &start_.shutdown;
            sources.tasks = task_ended_.get();
            if (tap_open_) sources.tap = tap_.get();
            if (events_open_) sources.events = &stream_->events();
            const auto wake = co_await hvx_core::async::wait_ready(sources, std::nullopt);
            // Leaves without end(): no requests are answered and no final state is written on this
            // path.
            if (wake == hvx_core::async::Wake::Cancelled) co_return;  // the engine's budget ran out
            pass();
        }
        co_await end();
    }

private:
    // What the task logs while it handles a pass names the connection and its server.
    hvx_core::log::SpanGuard span() const {
        return hvx_core::log::SpanGuard("session", {{"conn", opc_engine::text(start_.conn)}, {"url", start_.profile.endpoint_url}});
    }

    // The wake doesn't say which source was ready, so all five are tried and each handler returns
    // at once when it has nothing. The order is drawn anew in each pass, for example 2, 0, 4, 1,
    // 3, so that no source has a standing priority over another.
    void pass() {
        const auto in_span = span();
        std::array<int, 5> order{0, 1, 2, 3, 4};
        std::shuffle(order.begin(), order.end(), random_);
        for (int source : order) {
            // An earlier source of this pass may have ended the connection; what the others still
            // hold is then left to end().
            if (ended_) return;
            switch (source) {
            case 0: take_command(); break;
            case 1: look_at_shutdown(); break;
            case 2: sweep_tasks(); break;
            case 3: take_traffic(); break;
            case 4: take_event(); break;
            }
        }
    }

    void take_command() {
        if (!commands_open_) return;
        auto got = start_.commands.try_recv();
        // A closed command channel doesn't end the connection; the loop goes on with the other
        // sources.
        if (got.status == hvx_core::RecvStatus::Disconnected) commands_open_ = false;
        if (got.status != hvx_core::RecvStatus::Value) return;
        handle(std::move(*got.value));
    }

    void handle(Command command) {
        if (std::holds_alternative<Disconnect>(command)) {
            // False means that there is no disconnect to wait for, so the loop ends right away.
            // Otherwise it keeps running, and sweep_tasks() ends it once the disconnect task has
            // finished.
            if (!disconnect()) ended_ = true;
        } else if (auto* trust = std::get_if<TrustCertificate>(&command)) {
            trust_certificate(trust_, trust->permanent);
        } else if (std::holds_alternative<RejectCertificate>(command)) {
            // Only a true result ends the connection; otherwise it goes on as if the command had
            // not come.
            if (reject_certificate(trust_)) {
                failed_ = true;
                ended_ = true;
            }
        } else if (is_service(command)) {
            start_service(std::move(command));
        } else if (is_subscription(command)) {
            forward_subscription_command(std::move(command));
        } else {
            start_.shared->put_error(start_.conn, fmt::format("command not handled by a connection: {}", debug_text(command)));
        }
    }

    void start_service(Command command) {
        // Read before the command is moved into the service below, because the request is still
        // needed for the task's entry.
        const auto request = command.request();
        if (!start_.services) {
            if (request)
                start_.shared->put_result(*request, start_.conn,
                                          shared::Failed{{"the OPC UA services are not available in this build", std::nullopt}});
            return;
        }
        ServiceStart service{start_.conn, std::move(command), start_.shared, session_watch_.subscribe()};
        // The pointer is copied before the service is moved into its task. Both then share one
        // flag, and end() can tell a request that went out from one that didn't.
        std::shared_ptr<const bool> sent = service.sent;
        tasks_.push_back(
            {spawn_task(executor_, start_.services(std::move(service)), "service", task_ended_), request, std::move(sent)});
    }

    // The subscription task starts with the first subscription command and takes them all, in
    // order; it lives as long as the connection.
    void forward_subscription_command(Command command) {
        if (!start_.services) {
            start_.shared->put_error(start_.conn, "subscriptions are not available in this build");
            return;
        }
        // The channel is made once, and the command that caused it goes through the channel like
        // all later ones, so the order holds from the first command on.
        if (!subscription_commands_) {
            auto [tx, rx] = hvx_core::channel<Command>();
            subscription_commands_ = std::move(tx);
            const auto& advanced = start_.profile.advanced;
            sub::SubTaskStart task{start_.conn, start_.shared, session_watch_.subscribe(), std::move(rx),
                                   {advanced.publishing_ms, advanced.keep_alive_count, advanced.lifetime_count}};
            task.stats_window = start_.settings->limits.publish_window;
            // Has no request, so end() writes no result for it; it is still aborted and waited for
            // there.
            tasks_.push_back({spawn_task(executor_, sub::run(std::move(task)), "subscriptions", task_ended_), std::nullopt});
        }
        subscription_commands_->send(std::move(command));
    }

    bool disconnect() { return start_disconnect(executor_, session_, disconnect_task_, task_ended_); }

    // A stop is asked for either by the value true or by the sender going away. A closed watch
    // counts as a stop even if its last value was false, and is not waited on again.
    void look_at_shutdown() {
        if (!shutdown_open_) return;
        if (start_.shutdown.closed()) shutdown_open_ = false;
        else if (!start_.shutdown.has_changed()) return;
        const bool stop = !shutdown_open_ || start_.shutdown.borrow();
        // A disconnect already under way is left to finish. With none running and none to start,
        // the loop ends at once.
        if (stop && !disconnect_task_ && !disconnect()) ended_ = true;
    }

    // One notice serves all tasks and doesn't name the one that ended, so the finished flags are
    // checked. The disconnect and recheck controls are held by their own members too, and can
    // still be read after the entries have been erased.
    void sweep_tasks() {
        std::erase_if(tasks_, [](const SetTask& t) { return t.control->finished; });
        if (disconnect_task_ && disconnect_task_->finished) ended_ = true;
        if (recheck_ && recheck_->control->finished) rechecked();
    }

    // After a failed reconnect: the server may be back with another certificate, which the
    // stack, holding on to the trusted one, can never get past, whatever the server answers.
    // GetEndpoints needs no security and tells; a changed certificate ends the connection, and
    // the user's next Connect reviews the new one. One recheck at a time.
    void recheck_certificate() {
        // Without a trusted certificate there is nothing to compare with, and during a disconnect
        // the answer would no longer matter.
        if (!trusted_ || recheck_ || disconnect_task_) return;
        // Shared by the task and recheck_, so the task can still write its outcome after recheck_
        // was reset by a successful reconnect.
        auto outcome = std::make_shared<std::optional<std::string>>();
        // Takes everything as parameters and captures nothing: parameters are kept in the
        // coroutine's frame, while captures would die with the lambda object before the task has
        // run.
        auto body = [](auto check, std::shared_ptr<std::optional<std::string>> into) -> asio::awaitable<void> {
            *into = co_await std::move(check);
        };
        auto control = spawn_task(executor_,
                                  body(listed_certificate_change(start_.profile, pki::client_identity(*start_.settings),
                                                                 trusted_->der),
                                       outcome),
                                  "certificate recheck", task_ended_);
        // Also listed among the tasks, so that end() aborts it and waits for it like the others.
        tasks_.push_back({control, std::nullopt});
        recheck_ = Recheck{std::move(control), std::move(outcome)};
    }

    // Settles what was held back while the recheck ran. A changed certificate comes first, then
    // the stack's own giving up, then the end of its event stream. If none of these applies, the
    // stack is still trying and the connection goes on.
    void rechecked() {
        const Recheck done = std::move(*recheck_);
        // Cleared before the outcome is acted on, so that a later failed reconnect can start a new
        // recheck.
        recheck_.reset();
        if (*done.change) {
            server_changed_certificate(**done.change);
        } else if (given_up_) {
            failure(given_up_->text, given_up_->status.value_or(ua::status::Bad_UnexpectedError), given_up_->text);
        } else if (!events_open_) {
            // take_event() saw the stream close during the recheck and left the ending to this
            // place.
            ended_ = true;
        }
        given_up_.reset();
    }

    // The certificate the user trusted is no longer the server's: the connection ends failed,
    // with its subscriptions, and only a new Connect, whose review shows the new certificate, goes
    // on. Nothing is trusted behind the user's back.
    void server_changed_certificate(const std::string& detail) {
        end_subscriptions("the server changed its certificate");
        mark_failed(*start_.shared, start_.conn,
                    {fmt::format("the server changed its certificate: {}", detail), ua::status::Bad_CertificateInvalid},
                    {stack::FailureKind::ServerChangedCertificate, 0, {}});
        failed_ = true;
        ended_ = true;
    }

    // Every subscription not failed yet is marked failed: a new session starts without them, and
    // their records must not stay active while nothing comes.
    void end_subscriptions(const std::string& why) {
        // The ids are collected first and the subscriptions failed after the read has returned,
        // because those calls work on the shared state themselves.
        std::vector<SubId> data, events;
        start_.shared->read([&](const shared::State& s) {
            const auto* r = s.connection(start_.conn);
            if (!r) return;
            for (const auto& sub : r->subs.subscriptions)
                if (sub.state != shared::RecordState::Failed) data.push_back(sub.sub);
            for (const auto& sub : r->subs.event_subs)
                if (sub.state != shared::RecordState::Failed) events.push_back(sub.sub);
        });
        for (const SubId sub : data)
            sub::fail_subscription(*start_.shared, start_.conn, sub,
                                   {fmt::format("the subscription {} ended with its session: {}", opc_engine::text(sub), why),
                                    ua::status::Bad_CertificateInvalid});
        for (const SubId sub : events)
            alarms::end_event_subscription(
                *start_.shared, start_.conn, sub,
                {fmt::format("the event subscription {} ended with its session: {}", opc_engine::text(sub), why),
                 ua::status::Bad_CertificateInvalid});
    }

    // The batch to the running recording, then into the record; the chunks the tap dropped count in both.
    void pass_on_batch() {
        // Taken once and handed to both, so that the recording and the record count the same
        // number of dropped chunks.
        const std::uint64_t dropped = tap_->take_dropped();
        record_traffic(*start_.shared, start_.conn, batch_, dropped, start_.profile.policy, start_.profile.mode);
        absorb_traffic(*start_.shared, start_.conn, batch_, start_.settings->limits, dropped);
    }

    // A session event stream whose traffic feeds the connection's tap.
    std::unique_ptr<stack::SessionStream> make_stream() {
        // The sink holds the reader and the tap through shared pointers and not through this
        // object. Copies of the sink therefore go on with the same reader, whose state runs from
        // chunk to chunk. One chunk may give several events or none.
        auto reader = std::make_shared<TapReader>();
        ua::client::ChunkTap sink = [tap = tap_, reader](const ua::client::TapChunk& chunk) {
            for (auto& event : reader->read(chunk)) tap->push(std::move(event));
        };
        return std::make_unique<stack::SessionStream>(executor_, start_.profile, pki::client_identity(*start_.settings),
                                                      std::move(sink));
    }

    void take_traffic() {
        if (!tap_open_) return;
        // Nothing is left and nothing more will come, so the loop stops waiting on the tap.
        if (tap_->drained()) {
            tap_open_ = false;
            return;
        }
        tap_->take(batch_, batch_size);
        if (batch_.empty()) return;
        std::optional<std::string> changed;
        for (const auto& event : batch_) {
            if (event.open_channel) {
                // Whether a request went out and an answer came back is remembered for
                // classify_failure(), which may be called long after this batch is gone.
                if (event.open_channel->received) context_.response_seen = true;
                else context_.request_seen = true;
                if (event.open_channel->clock_offset_ms) {
                    const auto offset = *event.open_channel->clock_offset_ms;
                    start_.shared->write([&](shared::State& s, std::uint64_t version) {
                        // The record may be gone by now; then there is nothing to update. The
                        // stamp is set to the version of this write whenever the record is
                        // changed.
                        if (auto* r = s.connection(start_.conn)) {
                            r->server_clock_offset_ms = offset;
                            r->stamp = version;
                        }
                    });
                }
            }
            // The first change found is kept, and later events of the batch are no longer
            // compared.
            if (trusted_ && !changed) changed = certificate_change(event, *trusted_);
        }
        // The batch goes out before the connection is failed, so the traffic that showed the new
        // certificate is in the recording and the record.
        pass_on_batch();
        if (changed) server_changed_certificate(*changed);
    }

    void take_event() {
        auto got = stream_->events().try_recv();
        if (got.status == hvx_core::RecvStatus::Empty) return;
        if (got.status == hvx_core::RecvStatus::Disconnected) {
            events_open_ = false;
            // For example, a stream that closes during a recheck leaves the loop running on its
            // other sources until the recheck task finishes and rechecked() decides.
            if (!recheck_) ended_ = true;  // else the recheck decides
            return;
        }
        std::visit(hvx_core::overloaded{
                       [&](stack::event::CertificateReview& e) {
                           // Any other outcome leaves the loop running, so that the user's answer
                           // can arrive as a command.
                           if (review_certificate(trust_, std::move(e)) == ReviewOutcome::Refused) {
                               failed_ = true;
                               ended_ = true;
                           }
                       },
                       [&](stack::event::SessionCreated& e) { session_ = std::move(e.session); },
                       [&](stack::event::Connecting&) {
                           // An error from an earlier attempt stays in the record while the stack
                           // tries again; connected() clears it.
                           set_state(was_connected_ ? shared::ConnState::Reconnecting : shared::ConnState::Connecting,
                                     std::nullopt, false);
                       },
                       [&](stack::event::Connected&) { connected(); },
                       [&](stack::event::ConnectionLost& e) {
                           set_state(shared::ConnState::Reconnecting,
                                     shared::EngineError{"the connection to the server was lost", e.status}, false);
                       },
                       [&](stack::event::ConnectFailed& e) {
                           // Once a connection has been up, a failed attempt is just one of the
                           // stack's retries: the state stays as it is, the error is shown and the
                           // certificate is rechecked. If it was never up, the first failure ends
                           // it.
                           if (was_connected_) {
                               set_state(std::nullopt, shared::EngineError{"connecting to the server failed", e.status}, false);
                               recheck_certificate();
                           } else {
                               failure("connecting to the server failed", e.status, e.detail);
                           }
                       },
                       [&](stack::event::Failed& e) {
                           // Giving up waits for a recheck under way: a changed certificate is asked about instead.
                           if (recheck_) given_up_ = std::move(e);
                           else failure(e.text, e.status.value_or(ua::status::Bad_UnexpectedError), e.text);
                       },
                       [&](stack::event::FailedClassified& e) {
                           mark_failed(*start_.shared, start_.conn, {e.text, e.status}, e.failure);
                           failed_ = true;
                           ended_ = true;
                       },
                       [&](stack::event::Ended&) { ended_ = true; },
                   },
                   *got.value);
    }

    void connected() {
        was_connected_ = true;
        // Resetting recheck_ keeps sweep_tasks() from acting on the outcome of the aborted task,
        // whose entry in tasks_ is swept as usual.
        if (recheck_) {  // the server took the trusted certificate after all
            recheck_->control->abort.abort();
            recheck_.reset();
        }
        set_state(shared::ConnState::Connected, std::nullopt, true);
        if (!session_) return;
        // Publishes the session to the tasks that subscribed to the watch, including those started
        // before there was one. This runs on every connect, so after a reconnect the slot is sent
        // and the namespaces are read again.
        session_watch_.send(SessionSlot{session_, false});
        tasks_.push_back({spawn_task(executor_, load_namespaces(start_.shared, session_, start_.conn), "namespace read",
                                     task_ended_),
                          std::nullopt});
    }

    // The stack's own words go into the classification; the user reads the kind's explanation.
    void failure(const std::string& text, std::uint32_t status, const std::string& detail) {
        // The rejected certificates lie in the session's own folder, so without a session this
        // fact keeps its earlier value.
        if (session_) context_.rejected_nonempty = has_rejected_certificates(session_->folder->path());
        // An empty detail falls back to the text. A first connect that fails without detail is
        // thus classified by its status and "connecting to the server failed".
        auto kind = stack::classify_failure(status, detail.empty() ? text : detail, context_);
        mark_failed(*start_.shared, start_.conn, {text, status}, std::move(kind));
        failed_ = true;
        ended_ = true;
    }

    // An empty state or error leaves that part of the record alone. Clearing comes before setting,
    // so a call that asks for both would end with the new error. A lost connection, for example,
    // passes Reconnecting and an error, while Connected passes no error and clears the old one.
    void set_state(std::optional<shared::ConnState> state, std::optional<shared::EngineError> error, bool clear_error) {
        start_.shared->write([&](shared::State& s, std::uint64_t version) {
            auto* r = s.connection(start_.conn);
            if (!r) return;
            if (state) change_state(*r, *state);
            if (clear_error) {
                r->error.reset();
                r->failure.reset();
            }
            if (error) r->error = std::move(error);
            r->stamp = version;
        });
    }

    asio::awaitable<void> end() {
        // An empty slot with the flag set tells the waiting tasks that no session will come any
        // more.
        session_watch_.send(SessionSlot{nullptr, true});
        // Drops the sender, which closes the channel the subscription task reads from.
        subscription_commands_.reset();
        pending_.reset();
        // The stream goes first, then the tap is closed and emptied without a limit, so that the
        // last traffic before the end is still passed on.
        stream_.reset();
        tap_->close();
        tap_->take(batch_, std::numeric_limits<std::size_t>::max());
        pass_on_batch();
        // No request waits forever for a connection that has ended.
        for (const auto& task : tasks_)
            if (task.request && !task.control->finished)
                start_.shared->put_result(*task.request, start_.conn,
                                          shared::Failed{ended_before_answer(start_.conn, task.sent && *task.sent)});
        // Comes after the answers above, which cover just the requests whose tasks had not
        // finished; a finished task gets no second result here.
        for (auto& task : tasks_) task.control->abort.abort();
        // The notice doesn't tell how many tasks ended, so the flags are checked again after each
        // wake. The session is released below, after all of them have finished.
        while (std::ranges::any_of(tasks_, [](const SetTask& t) { return !t.control->finished; })) {
            const auto wake = co_await hvx_core::async::wait_ready(*task_ended_, std::nullopt);
            if (wake == hvx_core::async::Wake::Cancelled) co_return;
        }
        tasks_.clear();
        const bool failed = failed_;
        start_.shared->write([&](shared::State& s, std::uint64_t version) {
            auto* r = s.connection(start_.conn);
            if (!r) return;
            // A failure was already written where it happened, and Closed would hide it from the
            // user.
            if (!failed) change_state(*r, shared::ConnState::Closed);
            // A review still open can't be answered once the loop is gone, so it must not stay in
            // the record.
            r->certificate_review.reset();
            r->stamp = version;
        });
        session_.reset();
        const auto in_span = span();
        log_finished();
    }

    ConnectionStart start_;
    asio::any_io_executor executor_;
    std::shared_ptr<TapQueue> tap_;
    // Shared with each spawned task, which signals its end through it and so wakes the loop.
    std::shared_ptr<hvx_core::ChangeNotice> task_ended_;
    hvx_core::WatchSender<SessionSlot> session_watch_;
    std::optional<PendingTrust> pending_;
    // Set through trust_, which is built with it and pending_; both must therefore be declared
    // before trust_. While it is empty, neither traffic nor rechecks are compared.
    std::optional<TrustedServerCertificate> trusted_;
    TrustContext trust_;
    struct Recheck {
        std::shared_ptr<TaskControl> control;
        // The outer pointer is shared with the task; the optional inside stays empty unless the
        // task reports a change.
        std::shared_ptr<std::optional<std::string>> change;
    };

    std::unique_ptr<stack::SessionStream> stream_;
    std::shared_ptr<stack::ClientSession> session_;
    std::shared_ptr<TaskControl> disconnect_task_;
    std::vector<SetTask> tasks_;
    // Empty until the first subscription command, which starts the task; end() empties it again.
    std::optional<hvx_core::Sender<Command>> subscription_commands_;
    std::vector<TapEvent> batch_;
    stack::FailureContext context_;
    std::optional<Recheck> recheck_;
    std::optional<stack::event::Failed> given_up_;  // the stack gave up while a recheck ran
    std::minstd_rand random_{std::random_device{}()};
    // The four open flags turn false when the end of their source is seen, and never turn true
    // again.
    bool commands_open_ = true;
    bool shutdown_open_ = true;
    bool tap_open_ = true;
    bool events_open_ = true;
    // Stays true after the first success and separates a retry from a first attempt, both in the
    // state shown and in how a failed connect is treated.
    bool was_connected_ = false;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace

// The connection lives in this coroutine's frame for as long as run() is suspended or running, so
// the references inside it stay valid. Its tasks are spawned on the executor this coroutine runs
// on.
asio::awaitable<void> run_connection(ConnectionStart start) {
    Connection connection(std::move(start), co_await asio::this_coro::executor);
    co_await connection.run();
}

}  // namespace opc_engine::engine::conn
