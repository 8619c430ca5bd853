#include <opc_engine/engine/history_read.hpp>

#include <opc_engine/stack/services.hpp>

namespace opc_engine::engine::history_read {

ReadJob job_of(const HistoryReadRaw& c) {
    return {c.node, RawDetails{c.start, c.end, c.max_values, c.return_bounds}, {}};
}

ReadJob job_of(const HistoryReadProcessed& c) {
    return {c.node, ProcessedDetails{c.start, c.end, c.interval_ms, c.aggregate}, {}};
}

ReadJob job_of(const HistoryCursor& cursor) { return {cursor.node, cursor.details, cursor.continuation_point}; }

asio::awaitable<shared::Outcome> run_history_read(conn::ServiceContext ctx, ReadJob job) {
    auto chunk = co_await stack::history_read(ctx.stack(), job.node, job.details, job.continuation_point, false);
    if (!chunk) co_return shared::Failed{std::move(chunk.error())};
    shared::HistoryPage page;
    page.values = std::move(chunk->values);
    page.status = chunk->status;
    if (!chunk->continuation_point.empty())
        page.cursor = HistoryCursor{job.node, job.details, std::move(chunk->continuation_point)};
    page.node = std::move(job.node);
    page.details = std::move(job.details);
    co_return page;
}

asio::awaitable<shared::Outcome> run_history_release(conn::ServiceContext ctx, ReadJob job) {
    auto chunk = co_await stack::history_read(ctx.stack(), std::move(job.node), std::move(job.details),
                                              std::move(job.continuation_point), true);
    if (!chunk) co_return shared::Failed{std::move(chunk.error())};
    co_return shared::HistoryReleased{chunk->status};
}

}  // namespace opc_engine::engine::history_read
