// Opening an OPC UA recording of 100,000 chunks and 1,000,000 value rows, as the recordings page
// does it: the folder read back, the trace store filled, the item rows built. The recording is
// written by the real recorder, in a child process so that the figures of this one are the load's
// alone. Reported: time per load, the process's peak resident size, and what the trace store kept
// (it must stay within its message and byte bounds whatever the recording holds).
#include <opc_engine_testing/recorder_fixture.hpp>

#include <opc_ui/recordings/recording_view.hpp>

#include <opc_engine/recording/load.hpp>
#include <opc_engine/recording/writer.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <hvx_test/support.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace rec = opc_engine::recording;
namespace cs = chunk_samples;

// With 100,000 messages of ten values below, this comes to one chunk per message.
constexpr std::size_t chunk_count = 100'000;
// Must stay a multiple of the ten values per message: the message count is an integer division,
// and a remainder would leave the total short and fail the final check.
constexpr std::size_t value_rows = 1'000'000;
constexpr std::size_t items = 100;

// Ten sensors to a line: item 37 becomes Plant.Line3.Sensor7.Value.
opc_core::NodeId item_node(std::size_t i) {
    return {2, fmt::format("Plant.Line{}.Sensor{}.Value", i / 10, i % 10)};
}

opc_core::DataValue reading(double v, std::int64_t ms) {
    opc_core::DataValue d;
    d.value = opc_core::Value{opc_core::Variant{v}};
    d.status = 0;
    // `ms` counts from the Unix epoch, so the epoch's offset is added while still in milliseconds
    // and the sum is then scaled to ticks.
    const std::int64_t ticks = (ms + opc_core::codec::text::unix_epoch_ms) * opc_core::codec::text::ticks_per_ms;
    d.source_timestamp = ticks;
    d.server_timestamp = ticks;
    return d;
}

// Waits while the recorder's queue is full: the bench wants every message on disk.
void deliver(rec::RecorderQueue& queue, rec::RecorderMsg message) {
    for (;;) {
        // Each try offers a fresh copy, so a refused one leaves `message` whole for the next
        // round.
        auto copy = message;
        if (queue.offer(std::move(copy)) != hvx_core::Offered::Full) return;
        std::this_thread::yield();
    }
}

rec::ChunkRecord chunk_record(cs::Bytes bytes, std::uint8_t direction, std::uint32_t n, std::int64_t ms) {
    rec::ChunkRecord r;
    r.bytes = std::move(bytes);
    r.direction = ua::wire::Direction{direction};
    r.secure_channel_id = 5;
    r.token_id = 7;
    r.sequence_number = n;
    r.request_id = n / 2;
    // Taken from `r.bytes`, because the parameter `bytes` has been moved from by now.
    r.wire_size = r.bytes.size();
    // Seconds and the nanoseconds left over: 1,500 ms gives {1, 500,000,000}.
    r.wall = {ms / 1000, std::uint32_t(ms % 1000 * 1'000'000)};
    return r;
}

// A session that reads ten values per request and gets a data change of ten items every 10 ms:
// half the chunks are ReadRequests, half their ReadResponses.
void write_recording(const fs::path& root) {
    auto job = recorder_fixture::job(root, "load bench");
    job.namespaces = {"http://opcfoundation.org/UA/", "urn:halvex:bench", "urn:plant"};
    for (std::size_t i = 0; i < items; ++i) job.items[item_node(i)] = {fmt::format("Sensor {}", i), "bar"};
    job.max_bytes = 0;
    recorder_fixture::Running recorder(std::move(job));
    auto& queue = recorder.queue;

    std::vector<rec::RecordedValue> initial;
    const std::int64_t started_ms = recorder.status->started_ms;
    // These 100 starting values come on top of `value_rows`; the check at the end expects the
    // recorder's count to leave them out.
    for (std::size_t i = 0; i < items; ++i) initial.push_back({item_node(i), reading(0, started_ms)});
    deliver(*queue, rec::msg::InitialValues{std::move(initial)});
    // Both bodies are encoded once and reused; from chunk to chunk only the numbers, direction and
    // time differ.
    const cs::Bytes response_body = cs::service(634, samples::read_response(10));
    const cs::Bytes request_body = cs::service(631, samples::read_request());
    constexpr std::size_t per_message = 10;
    const std::size_t messages = value_rows / per_message;
    for (std::size_t m = 0; m < messages; ++m) {
        // Recorded time advances 10 ms per message however fast the loop runs, so the recording
        // spans about 1,000 seconds.
        const std::int64_t ms = started_ms + std::int64_t(m) * 10;
        std::vector<rec::RecordedValue> values;
        values.reserve(per_message);
        for (std::size_t k = 0; k < per_message; ++k) {
            // Walks the items in order and wraps: message 3 holds items 30 to 39, message 10
            // starts at item 0 again.
            const std::size_t item = (m * per_message + k) % items;
            values.push_back({item_node(item), reading(double(m % 1000) / 4 + double(item), ms)});
        }
        deliver(*queue, rec::msg::Values{std::move(values), ms});
        // Splits the chunks evenly over the messages. Each range starts where the previous one
        // ended, so every chunk number is written exactly once even if the counts did not divide.
        for (std::size_t c = m * chunk_count / messages; c < (m + 1) * chunk_count / messages; ++c) {
            const auto n = std::uint32_t(c);
            // Even numbers are requests and odd ones responses. Halving the number gives both the
            // same request id: chunks 6 and 7 share id 3.
            const bool sent = n % 2 == 0;
            deliver(*queue, rec::msg::Chunk{chunk_record(
                                cs::symmetric("MSG", 'F', n, n / 2, sent ? request_body : response_body),
                                sent ? 0 : 1, n, ms)});
        }
    }
    const auto& status = *recorder.status;
    // `stop()` comes first, so the phase and counts are read after the recorder has ended. `_Exit`
    // runs no destructors, which keeps this forked child from cleaning up its copy of the parent's
    // temporary directory. Code 2 means not saved, 3 means wrong counts.
    if (!recorder.stop() || status.phase != rec::RecordingPhase::Saved) std::_Exit(2);
    std::_Exit(status.values == value_rows && status.chunks == chunk_count ? 0 : 3);
}

std::optional<fs::path> recording_folder(const fs::path& root) {
    const pid_t child = ::fork();
    // The child never gets past this line, since `write_recording` leaves through `_Exit` on both
    // of its paths.
    if (child == 0) write_recording(root);
    int code = 0;
    // A failed fork is tested before the wait, because `waitpid` with -1 would wait for any child.
    // A child killed by a signal counts as a failure too.
    if (child < 0 || ::waitpid(child, &code, 0) != child || !WIFEXITED(code) || WEXITSTATUS(code) != 0)
        return std::nullopt;
    // Takes the first entry found, so `root` must hold nothing but the one recording.
    for (const auto& entry : fs::directory_iterator(root)) return entry.path();
    return std::nullopt;
}

double peak_rss_mib() {
    // The peak is a high-water mark that never falls, and RUSAGE_SELF leaves the child's memory
    // out.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void BM_OpenRecording(benchmark::State& state) {
    hvx_test::TempDir dir;
    const auto folder = recording_folder(dir.path());
    if (!folder) {
        state.SkipWithError("the recorder did not write the recording");
        return;
    }
    const double rss_before = peak_rss_mib();
    std::uint64_t rows = 0, chunks = 0, messages = 0, bytes = 0, warnings = 0;
    double load_ms = 0, view_ms = 0;
    using Clock = std::chrono::steady_clock;
    const auto ms_since = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        auto loaded = opc_engine::recording::library::load_recording(*folder);
        if (!loaded) {
            state.SkipWithError(loaded.error().text().c_str());
            return;
        }
        // The counts are read here because `loaded` is moved into the view below.
        rows = loaded->value_rows;
        chunks = loaded->chunks.size();
        warnings = loaded->warning_count;
        load_ms += ms_since(start);
        const auto view_start = Clock::now();
        // The view is freed at the end of each iteration, after `view_ms` is taken, so the
        // benchmark's own time also includes the freeing.
        const auto view = std::make_shared<const opc_ui::recordings::RecordingView>(
            opc_ui::recordings::build_view(std::move(*loaded)));
        messages = view->trace->messages.messages().size();
        bytes = view->trace->messages.bytes();
        view_ms += ms_since(view_start);
        benchmark::DoNotOptimize(view->rows.data());
    }
    std::error_code ec;
    state.counters["file_MiB"] = double(fs::file_size(*folder / "values.csv", ec) + fs::file_size(*folder / "trace.pcapng", ec)) / (1 << 20);
    // The counts are those of the last iteration, while `load_ms` and `view_ms` are averages over
    // all of them.
    state.counters["value_rows"] = double(rows);
    state.counters["chunks"] = double(chunks);
    state.counters["warnings"] = double(warnings);
    state.counters["trace_messages"] = double(messages);
    state.counters["trace_MiB"] = double(bytes) / (1 << 20);
    state.counters["load_ms"] = load_ms / double(state.iterations());
    state.counters["view_ms"] = view_ms / double(state.iterations());
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["rss_before_MiB"] = rss_before;
}
// A fixed iteration count keeps the library from calling the function again to find one, which
// would write the whole recording anew. Wall time also covers waiting for the disk, which CPU time
// would miss.
BENCHMARK(BM_OpenRecording)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
