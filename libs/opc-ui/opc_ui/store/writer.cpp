#include <opc_ui/store/writer.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <fmt/format.h>

namespace opc_ui::store {

Writer::Writer(hvx_core::DeferredWrite::Spawn spawn) : writer_(std::move(spawn), std::chrono::milliseconds::zero()) {}

void Writer::take(Store& store, Clock::time_point now) {
    if (!store.unwritten) return;
    text_ = std::move(*store.unwritten);
    store.unwritten.reset();
    path_ = store.workspace_path;
    writer_.changed(now);  // due at once: the writer has no settle delay (see the header)
}

hvx_core::DeferredWrite::Write Writer::write_of(std::shared_ptr<Outcome> outcome) const {
    // A copy of the text: the window's thread goes on saving while this one writes.
    return [path = *path_, text = text_, outcome = std::move(outcome)] {
        auto written = hvx_core::write_atomic(path, text);
        if (!written) outcome->failure = fmt::format("{}: {}", path.string(), written.error());
        return written;
    };
}

std::optional<std::string> Writer::ended() {
    // The write's thread sets the outcome before it marks its end, which `running` reads.
    if (!outcome_ || writer_.running()) return std::nullopt;
    std::optional<std::string> failure = std::move(outcome_->failure);
    outcome_.reset();
    const bool first = failure && !failing_;
    failing_ = failure.has_value();
    return first ? failure : std::nullopt;
}

Writer::Turn Writer::poll(Store& store, Clock::time_point now) {
    take(store, now);
    Turn turn;
    if (!path_) return turn;
    turn.again = writer_.poll(now, [&] {
        // A new write starts only once the last one has ended: its outcome is taken first.
        turn.failure = ended();
        outcome_ = std::make_shared<Outcome>();
        return write_of(outcome_);
    });
    // No thread: the change stays unsaved for the next save or the exit, and no write ended.
    if (writer_.start_failed()) outcome_.reset();
    if (!turn.failure) turn.failure = ended();
    if (writer_.running()) turn.again = Clock::duration(hvx_core::DeferredWrite::busy_poll);
    return turn;
}

void Writer::finish(Store& store) {
    take(store, Clock::now());
    auto outcome = std::make_shared<Outcome>();
    writer_.finish(path_ ? write_of(outcome) : hvx_core::DeferredWrite::Write());
    outcome_.reset();
    // Nobody is left to tell but the log.
    if (outcome->failure)
        HVX_WARN("opc_ui::store", "the workspace could not be written at exit", {"error", *outcome->failure});
}

bool Writer::idle(const Store& store) const {
    return !store.unwritten && !writer_.dirty_since() && !writer_.running() && !outcome_;
}

}  // namespace opc_ui::store
