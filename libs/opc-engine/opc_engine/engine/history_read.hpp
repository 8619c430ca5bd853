// History reads of one node: the first page of a raw or processed read, the next page of a
// cursor, and the release of a cursor's continuation point. The engine keeps no paging state: a
// page's cursor carries everything the next request needs.
#pragma once

#include <opc_engine/engine/conn/service_tasks.hpp>
#include <opc_engine/engine/requests.hpp>

#include <asio/awaitable.hpp>

namespace opc_engine::engine::history_read {

struct ReadJob {
    opc_core::NodeId node;
    HistoryDetails details;
    opc_core::ByteString continuation_point;  // empty for a first page
};

ReadJob job_of(const HistoryReadRaw& command);
ReadJob job_of(const HistoryReadProcessed& command);
ReadJob job_of(const HistoryCursor& cursor);

// A HistoryPage, with a cursor only when the server has more; or a Failed.
asio::awaitable<shared::Outcome> run_history_read(conn::ServiceContext ctx, ReadJob job);
// HistoryReleased with the server's status; or a Failed.
asio::awaitable<shared::Outcome> run_history_release(conn::ServiceContext ctx, ReadJob job);

}  // namespace opc_engine::engine::history_read
