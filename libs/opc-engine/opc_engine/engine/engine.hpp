// The OPC UA engine as the plug-in holds it. The engine runs on its own thread "opc-engine" with one
// single-threaded runtime; the plug-in sends it commands over an unbounded channel whose sends never
// wait, and reads every answer from the shared state. Releasing the handle stops the engine.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/tasks.hpp>
#include <opc_engine/pki/own_certificate.hpp>

#include <hvx_core/engine_handle.hpp>
#include <hvx_core/result.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace opc_engine::engine {

// The own certificate's start-up sequence with this machine's names (pki::ensure_own_certificate).
using OwnCertificateJob = std::function<hvx_core::Result<pki::OwnCertificate>()>;

struct StartInputs {
    // Called on the engine thread, at most once per 16 ms after a change; it must only ask the
    // window for a frame.
    std::function<void()> repaint;
    std::filesystem::path pki_root;
    bool pki_temporary = false;  // removed with everything in it when the engine ends
    std::optional<pki::CertSummary> own_certificate;
    std::optional<std::string> application_uri;  // the own certificate's; none: the default one
    // Why there is no own certificate (prepare_own_certificate); the engine starts with it queued.
    std::optional<std::string> own_certificate_error;
    // Without an own certificate or its error, the start runs prepare_own_certificate under the
    // PKI root first; false leaves the engine without one.
    bool prepare_certificate = true;
    // When set, the engine runs it on a long-job thread as it starts and takes the three
    // own-certificate inputs from its outcome: a key made on a first start costs the caller's
    // thread nothing. The engine handles no command before the outcome is in, so a connection asked
    // for meanwhile waits for the certificate instead of going without it.
    OwnCertificateJob own_certificate_job;
    EngineTasks tasks;
    Timing timing;
    std::function<std::int64_t()> wall_ms;  // none: the system clock
};

// The four id sequences; every holder of the handle draws from the same ones. The first id of
// each kind is 1; a counter wraps in its width.
struct IdCounters {
    std::atomic<std::uint64_t> request{0};
    std::atomic<std::uint32_t> conn{0};
    std::atomic<std::uint32_t> sub{0};
    std::atomic<std::uint32_t> item{0};
};

// Runs the start-up sequence of the own certificate under `inputs.pki_root` (on the calling
// thread, before the engine starts) and fills the three own-certificate inputs from its outcome.
void prepare_own_certificate(StartInputs& inputs);

// Fills the three own-certificate inputs from the outcome of the start-up sequence: the
// certificate's summary and URI, or the error.
void take_own_certificate(StartInputs& inputs, hvx_core::Result<pki::OwnCertificate> own);

// Moving a handle over another, and destroying it, stop() the engine it held (hvx_core::EngineHandleBase).
class EngineHandle : public hvx_core::EngineHandleBase {
public:
    // Builds the settings, the shared state and the channels and starts the "opc-engine" thread.
    // The error is the system's text of what could not be created.
    static hvx_core::Result<EngineHandle> start(StartInputs inputs);

    ConnId next_conn_id() const;
    RequestId next_request_id() const;
    SubId next_sub_id() const;
    ItemHandle next_item_handle() const;

    // Queues a command without waiting; once the engine has ended it is dropped without a trace.
    void send(Command command) const;
    RequestId browse(ConnId conn, opc_core::NodeId node) const;
    RequestId read(ConnId conn, std::vector<opc_core::NodeId> nodes, std::vector<std::uint8_t> attributes) const;
    RequestId write(ConnId conn, opc_core::NodeId node, opc_core::Value value, std::optional<std::string> index_range,
                    bool read_back) const;
    RequestId condition_refresh(ConnId conn, SubId sub) const;
    SubId create_subscription(ConnId conn, std::vector<ItemRequest> items, double publishing_ms) const;
    SubId create_subscription_with_counts(ConnId conn, std::uint32_t keep_alive_count, std::uint32_t lifetime_count,
                                          std::vector<ItemRequest> items, double publishing_ms) const;
    void modify_items(ConnId conn, SubId sub, std::vector<ItemChange> items) const;
    void stop_recording(ConnId conn) const;

    const std::shared_ptr<shared::Shared>& shared() const;
    const std::shared_ptr<IdCounters>& counters() const;

    // stop() closes the running recordings, sends Stop and waits at most `Timing::stop_wait` (2 s)
    // for the engine thread to end; a thread still running then is detached with a warning. Either
    // way the recordings get 500 ms together to save (recording::wait_for_recordings).

private:
    struct Impl;
    using hvx_core::EngineHandleBase::EngineHandleBase;
    Impl& impl() const;
};

}  // namespace opc_engine::engine
