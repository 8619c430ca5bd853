// App::reveal_connection and App::reveal_pending: the explorer rows a reveal expands, also for a
// connection saved in this frame, which the merged list holds only from the next frame's merge on.
#include "frame/app.hpp"

#include <algorithm>
#include <utility>

namespace halvex::frame {

namespace {

// The merges a reveal waits for its connection: the next frame's, and one more for a plug-in that
// lists a new connection only after its next tick.
constexpr int reveal_merges = 2;

}  // namespace

void App::reveal_connection(std::string_view connection) {
    std::vector<std::string> rows = registry_.reveal_rows(connection);
    if (rows.empty()) {
        const bool waiting = std::any_of(pending_reveals_.begin(), pending_reveals_.end(),
                                         [&](const PendingReveal& p) { return p.connection == connection; });
        if (!waiting) pending_reveals_.push_back(PendingReveal{std::string(connection), reveal_merges});
        return;
    }
    for (std::string& row : rows) explorer_.expanded.insert(std::move(row));
}

void App::reveal_pending() {
    std::erase_if(pending_reveals_, [&](PendingReveal& pending) {
        std::vector<std::string> rows = registry_.reveal_rows(pending.connection);
        for (std::string& row : rows) explorer_.expanded.insert(std::move(row));
        return !rows.empty() || --pending.merges_left <= 0;
    });
}

}  // namespace halvex::frame
