#include "engine_fixture.hpp"

#include <hvx_core/async_wait.hpp>

#include <asio/co_spawn.hpp>

#include <stdexcept>

namespace mqtt_engine_test {
namespace {

namespace async = hvx_core::async;

asio::awaitable<void> fake_session(FakeSessions* fakes, session::Session s) {
    co_await asio::this_coro::throw_if_cancelled(false);
    const std::string id = s.settings.conn_id;
    auto note = [&](std::string what, std::optional<SessionCommand> command = std::nullopt) {
        fakes->seen.push_back(Seen{id, s.generation, std::move(what), std::move(command)});
    };
    note("started");
    for (;;) {
        auto got = co_await async::receive(s.commands);
        if (got.status == hvx_core::RecvStatus::Disconnected) break;
        if (!got) {
            note("aborted");
            co_return;
        }
        const bool disconnect = std::holds_alternative<SessionCommand::Disconnect>(got.value->value);
        note("command", std::move(*got.value));
        if (disconnect) {
            s.set_status(SessionStatus{SessionStatus::Disconnected{}}, std::nullopt);
            co_return;
        }
    }
    note("closed");
    if (s.settings.client_id != "stubborn") co_return;
    const async::Wake wake = co_await async::wait_ready(fakes->release, std::nullopt);
    if (wake != async::Wake::Ready) {
        note("aborted");
        co_return;
    }
    const bool wrote = s.change_entry([](ConnState& c) { c.status = SessionStatus{SessionStatus::Failed{}}; });
    note(wrote ? "stale write landed" : "stale write");
}

}  // namespace

engine::SessionTask FakeSessions::task() {
    return [this](session::Session s) { return fake_session(this, std::move(s)); };
}

std::vector<std::string> FakeSessions::whats(const std::string& conn) const {
    std::vector<std::string> out;
    for (const auto& s : seen)
        if (s.conn == conn) out.push_back(s.what + "#" + std::to_string(s.generation));
    return out;
}

std::vector<SessionCommand> FakeSessions::commands(const std::string& conn) const {
    std::vector<SessionCommand> out;
    for (const auto& s : seen)
        if (s.conn == conn && s.command) out.push_back(*s.command);
    return out;
}

EngineFixture::EngineFixture(engine::Timing timing) {
    inputs.shared = shared;
    inputs.timing = timing;
    inputs.session_task = sessions.task();
    inputs.sim_starter = [this](const std::shared_ptr<const SimConfig>&,
                                asio::any_io_executor) -> hvx_core::Result<std::unique_ptr<engine::BenchSim>> {
        return std::make_unique<FakeSim>(1884, &faults);
    };
    engine.emplace(context.get_executor(), inputs);
}

void EngineFixture::run_until(const std::function<bool()>& done) {
    while (!done()) {
        if (context.stopped()) context.restart();
        if (context.run_one() == 0 && !done()) throw std::runtime_error("the runtime ran out of work");
    }
    settle();
}

void EngineFixture::settle() {
    context.restart();
    context.poll();
}

void EngineFixture::handle(EngineCommand command) {
    bool done = false;
    asio::co_spawn(context, engine->handle(std::move(command)), [&](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
        done = true;
    });
    run_until([&] { return done; });
}

void EngineFixture::shutdown() {
    bool done = false;
    asio::co_spawn(context, engine->shutdown(), [&](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
        done = true;
    });
    run_until([&] { return done; });
}

std::vector<std::string> EngineFixture::log_texts() const {
    return shared->read([](const shared::State& s) {
        std::vector<std::string> out;
        for (const auto& line : s.log) out.push_back(line.text);
        return out;
    });
}

std::optional<ConnState> EngineFixture::conn(const std::string& id) const {
    return shared->read([&](const shared::State& s) -> std::optional<ConnState> {
        if (const ConnState* c = s.find(id)) return *c;
        return std::nullopt;
    });
}

SessionSettings EngineFixture::settings(std::string id, std::string client_id, std::string host, std::uint16_t port) {
    SessionSettings s;
    s.conn_id = std::move(id);
    s.name = "Broker " + s.conn_id;
    s.client_id = std::move(client_id);
    s.host = std::move(host);
    s.port = port;
    return s;
}

}  // namespace mqtt_engine_test
