#include <opc_engine/recording/writer.hpp>

#include <opc_engine/recording/values_file.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/text.hpp>
#include <opc_core/recording/pcapng.hpp>
#include <opc_core/recording/writer.hpp>

#include <hvx_core/append_file.hpp>
#include <hvx_core/recording_dirs.hpp>

#include <fmt/format.h>

#include <chrono>
#include <limits>
#include <unistd.h>

namespace opc_engine::recording {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
namespace core_writer = opc_core::recording::writer;

std::int64_t wall_now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count(), 0);
}

std::uint64_t timestamp_us(const WallTime& wall) {
    if (wall.seconds < 0) return 0;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    const auto seconds = static_cast<std::uint64_t>(wall.seconds);
    if (seconds > (max - wall.nanos / 1000) / 1'000'000) return max;
    return seconds * 1'000'000 + wall.nanos / 1000;
}

std::string status_text(const opc_core::DataValue& value) {
    return std::string(opc_core::codec::text::status_csv_text(value.status.value_or(0)).view());
}

class Recorder {
public:
    explicit Recorder(RecorderJob job) : job_(std::move(job)), status_(*job_.status) {
        if (!job_.create_file) job_.create_file = hvx_core::create_new_private_file;
        for (auto& [node, facts] : job_.items) known_.emplace(node, facts);
    }

    void run() {
        if (auto made = set_up(); !made) {
            set_up_failed(made.error());
            return;
        }
        status_.phase = RecordingPhase::Recording;
        if (auto ok = save_manifest(RecordingState::Recording, nullptr); !ok) return finish(ok.error());
        last_flush_ = last_manifest_ = SteadyClock::now();
        for (;;) {
            std::optional<RecorderMsg> message;
            const auto wait = job_.queue->receive_for(job_.timing.wait, message);
            if (wait == RecorderQueue::Wait::Closed) {
                status_.phase = RecordingPhase::Stopping;
                return finish(std::nullopt);
            }
            if (wait == RecorderQueue::Wait::Value)
                if (auto ok = handle(*message); !ok) return finish(ok.error());
            // What the exit left behind ends its files and writes nothing more of the queue.
            if (status_.abandoned()) return finish(std::nullopt);
            if (job_.max_bytes != 0 && status_.bytes >= job_.max_bytes) {
                status_.set_stop_reason(fmt::format("the recording reached its size limit of {} bytes", job_.max_bytes));
                return finish(std::nullopt);
            }
            if (auto ok = keep_up(); !ok) return finish(ok.error());
        }
    }

private:
    hvx_core::Status set_up() {
        const std::string root = job_.root.string();
        if (!hvx_core::is_single_folder_name(job_.name))
            return hvx_core::fail(fmt::format("the recording name \"{}\" is not a folder name", job_.name));
        if (auto ok = hvx_core::create_owner_only_dirs(job_.root); !ok) return ok;
        auto name = hvx_core::create_fresh_folder(job_.root, job_.name);
        if (!name) return hvx_core::fail(name.error());
        folder_ = job_.root / *name;
        job_.manifest.name = *name;
        status_.set_folder(folder_);
        if (auto ok = open_file(values_, values_file); !ok) return ok;
        if (auto ok = values_.write(values_file_start()); !ok) return ok;
        if (auto ok = open_file(trace_, trace_file); !ok) return ok;
        if (auto ok = trace_.write(opc_core::recording::pcapng::write_file_header(application_text)); !ok) return ok;
        return flush_both();
    }

    hvx_core::Status open_file(hvx_core::AppendFile& file, std::string_view name) {
        const fs::path path = folder_ / name;
        auto fd = job_.create_file(path);
        if (!fd) return hvx_core::fail(fd.error());
        created_.push_back(path);
        file.adopt(*fd);
        return hvx_core::ok();
    }

    // A folder that holds no readable recording does not stay: it goes, with the files made in
    // it; when it cannot go, it gets a manifest that says why it failed.
    void set_up_failed(const std::string& error) {
        const std::string root = job_.root.string();
        status_.warn("the recording folder could not be created", error, root);
        status_.set_error(fmt::format("{}: {}", root, error));
        if (!folder_.empty()) {
            for (const auto& path : created_) ::unlink(path.c_str());
            if (::rmdir(folder_.c_str()) != 0) {
                Manifest failed = job_.manifest;
                failed.state = RecordingState::Failed;
                failed.error = error;
                failed.ended_ms = wall_now_ms();
                (void)write_manifest(folder_, failed);
            }
        }
        status_.phase = RecordingPhase::Failed;
        job_.queue->close();
        job_.queue->clear();
        status_.finished = true;
    }

    hvx_core::Status handle(RecorderMsg& message) {
        if (auto* values = std::get_if<msg::Values>(&message)) return write_values(*values);
        if (auto* chunk = std::get_if<msg::Chunk>(&message)) return write_chunk(chunk->record);
        if (auto* namespaces = std::get_if<msg::Namespaces>(&message)) {
            job_.namespaces = std::move(namespaces->uris);
            return hvx_core::ok();
        }
        for (const auto& value : std::get<msg::InitialValues>(message).values) {
            ManifestItem* item = item_for(value.node);
            if (!item || item->initial) continue;
            if (!item->data_type) item->data_type = value_type_name(value.value);
            item->initial = Initial{value.value.value ? opc_core::codec::text::value_plain_text(*value.value.value) : "",
                                    status_text(value.value)};
        }
        return hvx_core::ok();
    }

    hvx_core::Status write_values(const msg::Values& values) {
        line_.clear();
        for (const auto& value : values.values) {
            const std::string node = node_text(value.node, job_.namespaces);
            if (ManifestItem* item = item_for(value.node); item && !item->data_type)
                item->data_type = value_type_name(value.value);
            core_writer::write_values_row(core_writer::values_row(values.time_ms, node, value.value), line_);
        }
        if (auto ok = values_.write(line_); !ok) return ok;
        status_.values += values.values.size();
        status_.bytes += line_.size();
        return hvx_core::ok();
    }

    hvx_core::Status write_chunk(const ChunkRecord& record) {
        const auto packet = chunk_packet(record);
        if (auto ok = trace_.write(packet); !ok) return ok;
        ++status_.chunks;
        if (!record.intermediate()) ++status_.messages;
        status_.bytes += packet.size();
        return hvx_core::ok();
    }

    // The manifest's item of a node, made when the node is new; none for nodes seen after the
    // first one whose item could not be kept.
    ManifestItem* item_for(const opc_core::NodeId& node) {
        if (const auto found = index_.find(node); found != index_.end()) return &job_.manifest.items[found->second];
        ManifestItem item;
        item.node = node_text(node, job_.namespaces);
        if (const auto facts = known_.find(node); facts != known_.end()) {
            item.name = facts->second.name;
            item.unit = facts->second.unit;
        }
        index_.emplace(node, job_.manifest.items.size());
        job_.manifest.items.push_back(std::move(item));
        return &job_.manifest.items.back();
    }

    hvx_core::Status flush_both() {
        if (auto ok = values_.flush(); !ok) return ok;
        return trace_.flush();
    }

    hvx_core::Status keep_up() {
        const auto now = SteadyClock::now();
        if (now - last_flush_ >= job_.timing.flush) {
            if (auto ok = flush_both(); !ok) return ok;
            last_flush_ = now;
        }
        if (now - last_manifest_ >= job_.timing.manifest) {
            if (auto ok = save_manifest(RecordingState::Recording, nullptr); !ok) return ok;
            last_manifest_ = now;
        }
        return hvx_core::ok();
    }

    // `error` only with the failed state.
    hvx_core::Status save_manifest(RecordingState state, const std::string* error) {
        Manifest m = job_.manifest;
        m.version = manifest_version;
        m.namespaces = job_.namespaces;
        m.values = status_.values;
        m.chunks = status_.chunks;
        m.messages = status_.messages;
        m.dropped_values = status_.dropped_values;
        m.dropped_chunks = status_.dropped_chunks;
        m.state = state;
        if (error) m.error = *error;
        if (state != RecordingState::Recording) {
            m.ended_ms = wall_now_ms();
            m.stop_reason = status_.stop_reason();
        }
        return write_manifest(folder_, m);
    }

    void finish(std::optional<std::string> error) {
        if (error) status_.warn("a recording write failed", *error);
        job_.queue->close();
        job_.queue->clear();
        auto ended = flush_both();
        if (!ended && !error) error = ended.error();
        auto saved = error ? save_manifest(RecordingState::Failed, &*error) : save_manifest(RecordingState::Complete, nullptr);
        if (!ended || !saved) status_.warn("a recording write failed", ended ? saved.error() : ended.error());
        if (!saved && !error) error = saved.error();
        if (error) {
            status_.set_error(*error);
            status_.phase = RecordingPhase::Failed;
        } else {
            status_.phase = RecordingPhase::Saved;
        }
        status_.finished = true;
    }

    RecorderJob job_;
    RecordingStatus& status_;
    fs::path folder_;
    std::vector<fs::path> created_;
    hvx_core::AppendFile values_, trace_;
    std::map<opc_core::NodeId, std::size_t> index_;
    std::map<opc_core::NodeId, ItemFacts> known_;
    std::string line_;
    SteadyClock::time_point last_flush_, last_manifest_;
};

}  // namespace

void run_recorder(RecorderJob job) { Recorder(std::move(job)).run(); }

std::optional<std::string> value_type_name(const opc_core::DataValue& value) {
    if (!value.value) return std::nullopt;
    if (const auto* scalar = value.value->scalar()) {
        const auto type = scalar->builtin_type();
        if (!type) return std::nullopt;
        return std::string(opc_core::codec::text::builtin_type_name(*type));
    }
    if (const auto* array = value.value->array())
        return fmt::format("{}[]", opc_core::codec::text::builtin_type_name(array->element_type));
    return std::nullopt;
}

std::string node_text(const opc_core::NodeId& node, std::span<const std::string> namespaces) {
    namespace text = opc_core::nodeid::text;
    return text::namespace_uri_text(namespaces, node).value_or(text::node_id_text(node));
}

std::vector<std::uint8_t> chunk_packet(const ChunkRecord& record) {
    core_writer::CaptureRecord capture;
    capture.chunk = record.bytes;
    capture.flags = record.direction == ua::wire::Direction::Received ? 1 : 0;
    capture.first_number = record.secure_channel_id;
    capture.optional_number = record.token_id;
    capture.second_number = record.sequence_number;
    capture.request_id = record.request_id;
    capture.optional_wide_number = record.wire_size;
    return core_writer::write_chunk_packet(capture, timestamp_us(record.wall));
}

}  // namespace opc_engine::recording
