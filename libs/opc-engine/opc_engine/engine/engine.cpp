// Starting and stopping the "opc-engine" thread and its single-threaded runtime.
#include <opc_engine/engine/engine.hpp>

#include <opc_engine/engine/conn/connection.hpp>
#include <opc_engine/engine/conn/service_tasks.hpp>
#include <opc_engine/engine/log_target.hpp>
#include <opc_engine/engine/own_certificate_start.hpp>
#include <opc_engine/engine/renewal.hpp>
#include <opc_engine/engine/run.hpp>
#include <opc_engine/stack/discover.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/engine_core.hpp>
#include <hvx_core/log.hpp>

#include <system_error>

namespace opc_engine::engine {
namespace {

// The PKI root the engine was started with; a temporary one goes once the engine has ended.
struct PkiRoot {
    std::filesystem::path path;
    bool temporary = false;
    bool ended_cleanly = false;
};

asio::awaitable<void> run_engine(hvx_core::Receiver<EngineMessage>& commands, RunInputs inputs,
                                 std::shared_ptr<PkiRoot> root) {
    co_await run(commands, std::move(inputs));
    root->ended_cleanly = true;
}

// After the runtime, once later sends fail: a temporary PKI root goes. A failed main loop leaves the
// root in place for the report of what ended it.
void remove_temporary(const PkiRoot& root) {
    if (root.ended_cleanly && root.temporary) {
        std::error_code ignored;
        std::filesystem::remove_all(root.path, ignored);  // links are removed, not followed
    }
}

}  // namespace

struct EngineHandle::Impl final : hvx_core::EngineState, hvx_core::EngineCore<EngineMessage, shared::Shared> {
    std::shared_ptr<IdCounters> counters;
    Timing timing;

    // Not EngineCore::end: the recordings save between the wait for the thread and giving it up,
    // and a thread that does not stop in time is detached without its runtime being stopped.
    void stop() override {
        if (!thread.joinable()) return;
        // The recorders start finishing their files while the engine shuts down; it feeds them no more.
        shared->recordings.stop_all();
        if (tx.connected()) tx.send(EngineMessage{StopMessage{}});
        const bool ended = thread.join_for(timing.stop_wait);
        if (!ended) HVX_WARN(log_target, "the engine thread did not stop within 2 s; detaching it");
        recording::wait_for_recordings(shared->recordings);
        // A thread that still runs is given up as it is released; it ends on its own.
        if (!ended) thread = hvx_core::RuntimeThread();
        tx.reset();
    }
};

EngineHandle::Impl& EngineHandle::impl() const { return state_as<Impl>(); }

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        // The own certificate comes first: a secured connection presents it. One still to be made
        // is made by the engine before its first command (run).
        if (inputs.prepare_certificate && !inputs.own_certificate_job && !inputs.own_certificate &&
            !inputs.own_certificate_error && !inputs.pki_root.empty())
            prepare_own_certificate(inputs);
        auto settings = std::make_shared<EngineSettings>();
        fill_identity(*settings, inputs.pki_root);
        auto impl = std::make_unique<Impl>();
        publish_own_certificate(*impl->shared, *settings, inputs);
        if (!inputs.tasks.renewal) inputs.tasks.renewal = renew_own_certificate;
        if (!inputs.tasks.connection) inputs.tasks.connection = conn::run_connection;
        if (!inputs.tasks.endpoints) inputs.tasks.endpoints = stack::discover_endpoints;
        if (!inputs.tasks.services) inputs.tasks.services = conn::run_service;
        impl->counters = std::make_shared<IdCounters>();
        impl->timing = inputs.timing;

        auto root = std::make_shared<PkiRoot>(PkiRoot{std::move(inputs.pki_root), inputs.pki_temporary});
        impl->start(
            "opc-engine", log_target,
            RunInputs{impl->shared, std::move(inputs.repaint), std::move(settings), std::move(inputs.tasks),
                      inputs.timing, std::move(inputs.wall_ms), std::move(inputs.own_certificate_job)},
            [root](hvx_core::Receiver<EngineMessage>& commands, RunInputs run_inputs) {
                return run_engine(commands, std::move(run_inputs), root);
            },
            [root] { remove_temporary(*root); });
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(e.what());
    }
}

ConnId EngineHandle::next_conn_id() const { return ConnId{impl().counters->conn.fetch_add(1) + 1}; }
RequestId EngineHandle::next_request_id() const { return RequestId{impl().counters->request.fetch_add(1) + 1}; }
SubId EngineHandle::next_sub_id() const { return SubId{impl().counters->sub.fetch_add(1) + 1}; }
ItemHandle EngineHandle::next_item_handle() const { return ItemHandle{impl().counters->item.fetch_add(1) + 1}; }

void EngineHandle::send(Command command) const {
    if (holds_engine()) impl().tx.send(EngineMessage{std::move(command)});
}

RequestId EngineHandle::browse(ConnId conn, opc_core::NodeId node) const {
    const RequestId request = next_request_id();
    send(Browse{conn, request, std::move(node)});
    return request;
}

RequestId EngineHandle::read(ConnId conn, std::vector<opc_core::NodeId> nodes, std::vector<std::uint8_t> attributes) const {
    const RequestId request = next_request_id();
    send(Read{conn, request, std::move(nodes), std::move(attributes)});
    return request;
}

RequestId EngineHandle::write(ConnId conn, opc_core::NodeId node, opc_core::Value value,
                              std::optional<std::string> index_range, bool read_back) const {
    const RequestId request = next_request_id();
    send(Write{conn, request, std::move(node), std::move(value), std::move(index_range), read_back});
    return request;
}

RequestId EngineHandle::condition_refresh(ConnId conn, SubId sub) const {
    const RequestId request = next_request_id();
    send(ConditionRefresh{conn, request, sub});
    return request;
}

SubId EngineHandle::create_subscription(ConnId conn, std::vector<ItemRequest> items, double publishing_ms) const {
    const SubId sub = next_sub_id();
    send(CreateSubscription{conn, sub, publishing_ms, std::move(items), std::nullopt, std::nullopt});
    return sub;
}

SubId EngineHandle::create_subscription_with_counts(ConnId conn, std::uint32_t keep_alive_count,
                                                    std::uint32_t lifetime_count, std::vector<ItemRequest> items,
                                                    double publishing_ms) const {
    const SubId sub = next_sub_id();
    send(CreateSubscription{conn, sub, publishing_ms, std::move(items), keep_alive_count, lifetime_count});
    return sub;
}

void EngineHandle::modify_items(ConnId conn, SubId sub, std::vector<ItemChange> items) const {
    send(ModifyItems{conn, sub, std::move(items)});
}

void EngineHandle::stop_recording(ConnId conn) const { send(StopRecording{conn}); }

const std::shared_ptr<shared::Shared>& EngineHandle::shared() const { return impl().shared; }
const std::shared_ptr<IdCounters>& EngineHandle::counters() const { return impl().counters; }

}  // namespace opc_engine::engine
