// A recorder on its own thread for the recorder's tests: the job's defaults, the messages a
// connection would send, and the end of the recording awaited with a bound.
#pragma once

#include <opc_core_testing/chunk_samples.hpp>

#include <opc_engine/recording/writer.hpp>

#include <opc_core/value.hpp>

#include <hvx_core/worker_thread.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace recorder_fixture {

using namespace opc_engine::recording;

inline RecorderJob job(const std::filesystem::path& root, std::string name) {
    RecorderJob j;
    j.queue = std::make_shared<RecorderQueue>(hvx_core::QueueLimits{recorder_queue_capacity});
    j.root = root;
    j.name = std::move(name);
    j.manifest.version = manifest_version;
    j.manifest.name = j.name;
    j.manifest.server = "conn-1";
    j.manifest.server_name = "Bench";
    j.manifest.endpoint_url = "opc.tcp://127.0.0.1:4841/halvex";
    j.manifest.policy = "None";
    j.manifest.mode = "None";
    j.manifest.started_ms = 1'700'000'000'000;
    j.status = std::make_shared<RecordingStatus>(j.name, j.manifest.started_ms);
    return j;
}

// A Double value with a status code, as a subscription would deliver it.
inline opc_core::DataValue number(double v, std::uint32_t status = 0) {
    opc_core::DataValue d;
    d.value = opc_core::Value{opc_core::Variant{v}};
    d.status = status;
    return d;
}

inline ChunkRecord chunk(const chunk_samples::Bytes& bytes, std::uint8_t direction, std::int64_t second) {
    ChunkRecord r;
    r.bytes = bytes;
    r.direction = ua::wire::Direction{direction};
    r.wall = {second, 500'000'000};
    r.secure_channel_id = 1;
    if (bytes.size() >= 24 && (bytes[0] == 'M' || bytes[0] == 'C')) {
        r.token_id = 1;
        r.sequence_number = bytes[16];
        r.request_id = bytes[20];
        r.wire_size = bytes.size();
    }
    return r;
}

// The recorder's thread; its queue and status stay reachable after the job is moved into it.
struct Running {
    std::shared_ptr<RecorderQueue> queue;
    std::shared_ptr<RecordingStatus> status;
    hvx_core::WorkerThread thread;

    explicit Running(RecorderJob j) : queue(j.queue), status(j.status) {
        thread = hvx_core::WorkerThread("opc-recorder", [j = std::move(j)]() mutable { run_recorder(std::move(j)); });
    }
    void offer(RecorderMsg message) { (void)queue->offer(std::move(message)); }
    // Closes the queue as a stop does and waits for the recorder; false when it did not end.
    bool stop() {
        queue->close();
        return thread.join_for(std::chrono::seconds(10));
    }
};

}  // namespace recorder_fixture
