/*
 * Turns each file write into a job for one worker and brings its result back, either through a
 * channel that `take` drains or through a promise that `write_and_wait` blocks on.
 */
#include <mb_ui/store/writer.hpp>

#include <future>
#include <memory>
#include <utility>

namespace mb_ui::store {

Writer::Writer(Write write, std::function<void()> wake) : write_(std::move(write)), wake_(std::move(wake)) {
    auto [tx, rx] = hvx_core::channel<hvx_core::Status>();
    done_tx_ = std::move(tx);
    done_rx_ = std::move(rx);
}

void Writer::post(std::filesystem::path file, std::string text) {
    // The job holds copies and no `this`, so it can still run after the `Writer` is gone.
    auto job = [write = write_, wake = wake_, done = done_tx_, file = std::move(file), text = std::move(text)] {
        // The outcome is sent before the wake; the other way round, the woken frame could look too
        // early and find nothing.
        done.send(write(file, text));
        if (wake) wake();
    };
    if (!worker_.post(std::move(job))) {
        refused_.push_back(hvx_core::fail("no writer thread could be started"));
        if (wake_) wake_();
    }
}

std::vector<hvx_core::Status> Writer::take() {
    std::vector<hvx_core::Status> ended = std::exchange(refused_, {});
    for (auto got = done_rx_.try_recv(); got.status == hvx_core::RecvStatus::Value; got = done_rx_.try_recv())
        ended.push_back(std::move(*got.value));
    return ended;
}

hvx_core::Status Writer::write_and_wait(std::filesystem::path file, std::string text) {
    auto written = std::make_shared<std::promise<hvx_core::Status>>();
    auto outcome = written->get_future();
    // A promise can be neither copied nor set through a const lambda, so the job shares it by
    // pointer.
    auto job = [write = write_, written, file = std::move(file), text = std::move(text)] { written->set_value(write(file, text)); };
    if (!worker_.post(std::move(job))) return hvx_core::fail("no writer thread could be started");
    return outcome.get();
}

}  // namespace mb_ui::store
