/*
 * Keeps a connection's record in step with its state and runs the work around its session. State
 * changes go through change_state or record_failure, so that the change times move only on a real
 * change. The coroutines hold shared pointers by value, which keeps the session and the shared
 * state alive while they wait.
 */
#include <opc_engine/engine/conn/upkeep.hpp>

#include <opc_engine/engine/conn/log_target.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/log.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>

namespace opc_engine::engine::conn {
namespace {

void log_namespace_failure(const std::string& error) {
    HVX_DEBUG(log_target, "reading the NamespaceArray failed", {"error", error});
}

void log_disconnect_overrun() { HVX_WARN(log_target, "disconnect did not finish within 2 s; dropping the session"); }

asio::awaitable<void> disconnect(std::shared_ptr<stack::ClientSession> client, std::chrono::milliseconds budget) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer deadline(co_await asio::this_coro::executor, budget);
    auto session = client->session;
    // Whichever finishes first cancels the other; index 1 means that the timer won.
    auto raced = co_await (session->disconnect() || deadline.async_wait(hvx_core::async::nothrow));
    if (raced.index() == 1) log_disconnect_overrun();
}

}  // namespace

void change_state(shared::ConnRecord& record, shared::ConnState state) {
    if (record.state == state) return;
    record.state = state;
    record.changed_at = shared::Clock::now();
    record.changed_wall = WallTime::now();
}

void record_failure(shared::ConnRecord& record, shared::EngineError error, stack::ConnectFailure failure) {
    // Read before `error` is moved below. An error without a status gets a general code, so there
    // is always one to compare: a second failure with the same code keeps its change times, while
    // its text and details are replaced.
    const std::uint32_t status = error.status.value_or(ua::status::Bad_UnexpectedError);
    if (record.state != shared::ConnState::Failed || record.status != status) {
        record.state = shared::ConnState::Failed;
        record.status = status;
        record.changed_at = shared::Clock::now();
        record.changed_wall = WallTime::now();
    }
    record.error = std::move(error);
    record.failure = std::move(failure);
    record.certificate_review.reset();
}

void mark_failed(shared::Shared& shared, ConnId conn, const shared::EngineError& error, stack::ConnectFailure failure) {
    shared.write([&](shared::State& s, std::uint64_t version) {
        if (auto* r = s.connection(conn)) {
            record_failure(*r, error, std::move(failure));
            r->stamp = version;
        }
    });
}

bool has_rejected_certificates(const std::filesystem::path& working_folder) {
    std::error_code ec;
    // With the error code a missing folder does not throw but yields false. A default-made
    // iterator is the end, so any other one means an entry exists.
    std::filesystem::directory_iterator it(working_folder / "rejected", ec);
    return !ec && it != std::filesystem::directory_iterator();
}

asio::awaitable<void> load_namespaces(std::shared_ptr<shared::Shared> shared,
                                      std::shared_ptr<stack::ClientSession> session, ConnId conn) {
    ua::wire::ReadValueId node;
    node.node_id = opc_core::NodeId{0, std::uint32_t{2255}};
    node.attribute_id = 13;
    std::vector<ua::wire::ReadValueId> nodes;
    nodes.push_back(std::move(node));
    auto read = co_await session->session->read(std::move(nodes), ua::wire::TimestampsToReturn::Neither);
    std::vector<std::string> uris;
    std::string error;
    // Set only by the last test of the chain below, so after an earlier failure it stays null and
    // no strings are collected.
    const opc_core::VariantArray* array = nullptr;
    if (!read) error = read.error().text;
    else if (read->empty() || opc_core::is_bad((*read)[0].status.value_or(0)) || !(*read)[0].value)
        error = "the server refused the NamespaceArray";
    else if (array = (*read)[0].value->array(); !array || !array->values)
        error = "the NamespaceArray is not an array of strings";
    // A namespace index is a position in this list, so a null string is kept as an empty one
    // instead of shifting those after it.
    if (array && array->values)
        for (const auto& item : *array->values)
            if (const auto* uri = std::get_if<opc_core::NullableString>(&item)) uris.push_back(uri->value_or(""));
    if (!error.empty()) {
        log_namespace_failure(error);
        co_return;
    }
    // The recording gets a copy, as the record takes the strings themselves below. A refused offer
    // is ignored on purpose and does not keep the record from being updated.
    if (const auto recording = shared->recordings.feed(conn))
        (void)recording->queue->offer(recording::msg::Namespaces{uris});
    shared->write([&](shared::State& s, std::uint64_t version) {
        if (auto* r = s.connection(conn)) {
            r->namespace_uris = std::move(uris);
            r->stamp = version;
        }
    });
}

bool start_disconnect(const asio::any_io_executor& executor, const std::shared_ptr<stack::ClientSession>& session,
                      std::shared_ptr<TaskControl>& slot, std::shared_ptr<hvx_core::ChangeNotice> ended,
                      std::chrono::milliseconds budget) {
    // The slot is looked at before the session, so a repeated call succeeds without starting a
    // second task, even when the session is gone. A finished task still fills the slot.
    if (slot) return true;
    if (!session) return false;
    slot = spawn_task(executor, disconnect(session, budget), "disconnect", std::move(ended));
    return true;
}

}  // namespace opc_engine::engine::conn
