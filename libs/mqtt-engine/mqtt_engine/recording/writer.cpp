/*
 * Turns one recording's queue into three buffered files and a manifest. recording_writer builds a
 * Writer and calls run(), which prepares the folder in start(), then takes messages one at a time
 * and gives each to handle(). Between messages it flushes the files and rewrites the manifest when
 * their intervals have passed. Once start() has succeeded, the ways out of the loop go through
 * finish(), which flushes the files before it writes the last manifest. Other threads see the
 * progress through the shared status.
 */
#include <mqtt_engine/recording/writer.hpp>

#include <mqtt_engine/recording/packet_rows.hpp>
#include <mqtt_engine/recording/pcapng.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace mqtt_engine::recording {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A write that would take the buffer past this size flushes it first: with 65,000 bytes held,
// 1,000 more send the 65,000 out and leave 1,000 in the buffer.
constexpr std::size_t sink_buffer = 64 * 1024;
constexpr std::size_t line_capacity = 4096;

std::string os_error(int code) { return std::error_code(code, std::generic_category()).message(); }

// One of the folder's data files: created new and owner-only, buffered in 64 KiB.
class FileSink {
public:
    FileSink() = default;
    // The destructor closes fd_, so a copy would close the same descriptor a second time.
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    // Closes the descriptor without writing what is left in buffer_; flush() has to come first.
    ~FileSink() {
        if (fd_ >= 0) ::close(fd_);
    }

    hvx_core::Status create(const fs::path& path) {
        // O_EXCL makes an existing name an error instead of opening it, and O_CLOEXEC keeps the
        // descriptor out of programs started with exec.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return hvx_core::fail(os_error(errno));
        buffer_.reserve(sink_buffer);
        return hvx_core::ok();
    }

    hvx_core::Status write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > sink_buffer) {
            if (auto ok = flush(); !ok) return ok;
        }
        // A block this large skips the buffer. Order still holds, because any bytes already
        // buffered were flushed just above.
        if (bytes.size() >= sink_buffer) return write_all(bytes);
        buffer_.append(bytes);
        return hvx_core::ok();
    }
    hvx_core::Status write(std::span<const std::uint8_t> bytes) {
        return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The buffer is emptied even when the write fails, so a later flush does not repeat bytes that
    // may be partly in the file. After such an error the flush in finish() finds this sink empty
    // and can still go on to the failed manifest.
    hvx_core::Status flush() {
        auto ok = write_all(buffer_);
        buffer_.clear();
        return ok;
    }

private:
    hvx_core::Status write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            // The system may take only part of the bytes: of 10,000 with 4,096 accepted, the next
            // round offers the remaining 5,904. An interrupted call is repeated unchanged.
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            // A result of 0 sets no errno, so it is reported as EIO; carrying on would loop
            // without progress.
            if (n <= 0) return hvx_core::fail(os_error(n < 0 ? errno : EIO));
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return hvx_core::ok();
    }

    int fd_ = -1;
    std::string buffer_;
};

// Creates every missing folder of `dir` owner-only.
hvx_core::Status create_dirs(const fs::path& dir) {
    fs::path at;
    for (const auto& part : dir) {
        // For "/a/b" this tries "/", "/a" and "/a/b" in turn; EEXIST means that level is already
        // there.
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return hvx_core::fail(os_error(errno));
    }
    // mkdir also answers EEXIST for a plain file, so the last step checks that the whole path is a
    // directory. stat follows links, so a link to a directory is accepted.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return hvx_core::fail(os_error(errno));
    if (!S_ISDIR(st.st_mode)) return hvx_core::fail(os_error(ENOTDIR));
    return hvx_core::ok();
}

// Serves one recording: run() is called once, and the members other than the shared queue and
// status are touched by that thread alone.
class Writer {
public:
    Writer(RecordingJob job, WriterTiming timing) : job_(std::move(job)), timing_(timing) {
        // Any version text other than "3.1.1" is handled as MQTT 5.
        mqtt5_ = job_.manifest.mqtt_version != "3.1.1";
        line_.reserve(line_capacity);
    }

    void run() {
        if (auto ok = start(); !ok) {
            // A failed start does not go through finish(): folder_ may still be empty, leaving no
            // place for a manifest.
            job_.status->set_error(fmt::format("{}: {}", job_.dir.string(), ok.error()));
            job_.status->state = RecordingState::Failed;
            job_.queue->close();
            return;
        }
        job_.status->state = RecordingState::Recording;
        if (auto ok = write_manifest_now(ManifestState::Recording, std::nullopt); !ok) return finish(ok.error());
        last_flush_ = last_manifest_ = Clock::now();
        for (;;) {
            std::optional<RecorderMessage> message;
            // The wait is bounded so that the timers below run without traffic too. With the
            // defaults, buffered lines of a quiet recording reach the file within about 1.5
            // seconds: the 1 second interval plus one 500 ms wait.
            const auto wait = job_.queue->receive_for(timing_.wait, message);
            if (wait == RecordingQueue::Wait::Closed) return finish(std::nullopt);
            if (wait == RecordingQueue::Wait::Value) {
                auto handled = handle(*message);
                // An empty result is an error; a result holding true is a normal end.
                if (!handled) return finish(handled.error());
                if (*handled) return finish(std::nullopt);  // the size limit
            }
            const auto now = Clock::now();
            if (now - last_flush_ >= timing_.flush) {
                if (auto ok = flush_all(); !ok) return finish(ok.error());
                last_flush_ = now;
            }
            if (now - last_manifest_ >= timing_.manifest) {
                if (auto ok = write_manifest_now(ManifestState::Recording, std::nullopt); !ok) return finish(ok.error());
                last_manifest_ = now;
            }
        }
    }

private:
    hvx_core::Status start() {
        if (auto ok = create_dirs(job_.dir); !ok) return ok;
        auto name = create_recording_folder(job_.dir, job_.manifest.name);
        if (!name) return hvx_core::fail(name.error());
        folder_ = job_.dir / *name;
        if (auto ok = packets_.create(folder_ / "packets.pcapng"); !ok) return ok;
        if (auto ok = packets_.write(pcapng::write_section_header(pcapng::app_name)); !ok) return ok;
        if (auto ok = values_.create(folder_ / "values.csv"); !ok) return ok;
        if (auto ok = values_.write(values_header); !ok) return ok;
        if (auto ok = events_.create(folder_ / "events.csv"); !ok) return ok;
        if (auto ok = events_.write(events_header); !ok) return ok;
        if (auto ok = flush_all(); !ok) return ok;
        job_.manifest.name = *name;
        // The folder is published last, so whoever sees it set finds all three files there with
        // their headers flushed. The headers are not counted in the status's bytes.
        job_.status->set_folder(*name, folder_);
        return hvx_core::ok();
    }

    hvx_core::Status flush_all() {
        for (FileSink* sink : {&packets_, &values_, &events_})
            if (auto ok = sink->flush(); !ok) return ok;
        return hvx_core::ok();
    }

    hvx_core::Status write_manifest_now(ManifestState state, const std::optional<std::string>& error) {
        // Works on a copy, so job_.manifest keeps the values the recording began with, apart from
        // the name set in start().
        Manifest m = job_.manifest;
        const RecordingStatus& s = *job_.status;
        m.packets = s.packets;
        m.values = s.values;
        m.events = s.events;
        m.bytes = s.bytes;
        m.dropped_packets = s.dropped_packets;
        m.limit_reached = s.limit_reached;
        m.state = state;
        m.error = error;
        // Only a final manifest gets an end time; a clock set before 1970 gives 0.
        if (state != ManifestState::Recording) m.ended_ms = std::max<std::int64_t>(now_unix_ms(), 0);
        auto ok = write_manifest(folder_, m);
        if (!ok) return ok;
        return hvx_core::ok();
    }

    // Value lines, then their count; the bytes they took.
    template <class Row, class Write>
    hvx_core::Result<std::uint64_t> write_lines(const std::vector<Row>& rows, Write write_line, FileSink& sink,
                                                std::atomic<std::uint64_t>& counter) {
        if (rows.empty()) return 0;
        line_.clear();
        for (const Row& row : rows) write_line(row, line_);
        // All rows go to the sink as one block, and the counter rises only after the sink has
        // taken it.
        if (auto ok = sink.write(line_); !ok) return std::unexpected(ok.error());
        counter += rows.size();
        return line_.size();
    }

    // True when the size limit ended the recording.
    hvx_core::Result<bool> handle(RecorderMessage& message) {
        std::uint64_t added = 0;
        if (auto* start = std::get_if<RecorderStart>(&message)) {
            // The births known at the start seed the tracker that packet_rows uses for the packets
            // that follow.
            sparkplug_ = std::move(start->births);
            auto lines = write_lines(snapshot_rows(sparkplug_, start->last), write_value_line, values_, job_.status->values);
            if (!lines) return std::unexpected(lines.error());
            added = *lines;
        } else {
            const PacketRecord& r = std::get<PacketRecord>(message);
            // The packet's own wall-clock time, the one its CSV rows carry: the monotonic clock
            // stands still while the computer sleeps, so time since the start by it would drift
            // off the wall clock.
            const std::uint64_t time_us = r.time_ms * 1000;
            std::optional<std::string_view> alias_topic;
            if (r.alias_topic && r.topic) alias_topic = *r.topic;
            const auto block = pcapng::write_packet(time_us, r.outbound ? 0 : 1, r.bytes, packet_comment(r.seq, alias_topic));
            if (auto ok = packets_.write(block); !ok) return std::unexpected(ok.error());
            ++job_.status->packets;
            const PacketRows rows = packet_rows(sparkplug_, r, mqtt5_);
            auto value_bytes = write_lines(rows.values, write_value_line, values_, job_.status->values);
            if (!value_bytes) return std::unexpected(value_bytes.error());
            auto event_bytes = write_lines(rows.events, write_event_line, events_, job_.status->events);
            if (!event_bytes) return std::unexpected(event_bytes.error());
            added = block.size() + *value_bytes + *event_bytes;
        }
        // The message that crosses the limit is kept whole: with a limit of 1,000,000, 999,900
        // bytes plus 300 give 1,000,200 and end the recording. A limit of 0 means none.
        const std::uint64_t total = job_.status->bytes += added;
        if (job_.manifest.max_bytes != 0 && total >= job_.manifest.max_bytes) {
            job_.status->limit_reached = true;
            return true;
        }
        return false;
    }

    void finish(std::optional<std::string> error) {
        RecordingStatus& s = *job_.status;
        if (!error) {
            RecordingState expected = s.state.load();
            // Moves to Stopping only from a running state. A failed exchange reloads `expected`,
            // so the loop also ends if the state has meanwhile become final.
            while (running(expected) && !s.state.compare_exchange_weak(expected, RecordingState::Stopping)) {
            }
        }
        job_.queue->close();
        if (auto ok = flush_all(); !ok) {
            // The earlier error wins over the flush error, as it is the one that ended the
            // recording.
            s.set_error(error.value_or(ok.error()));
            s.state = RecordingState::Failed;
            return;
        }
        auto written = write_manifest_now(error ? ManifestState::Failed : ManifestState::Complete, error);
        if (!written) {
            s.set_error(error.value_or(written.error()));
            s.state = RecordingState::Failed;
        } else if (error) {
            s.set_error(*error);
            s.state = RecordingState::Failed;
        } else {
            s.state = RecordingState::Complete;
        }
    }

    RecordingJob job_;
    WriterTiming timing_;
    fs::path folder_;
    FileSink packets_, values_, events_;
    SparkplugTracker sparkplug_;
    bool mqtt5_ = true;
    std::string line_;
    Clock::time_point last_flush_, last_manifest_;
};

}  // namespace

// mkdir both tests and claims the name in one step, so two recordings started together cannot get
// the same folder. With "run" and "run-2" taken, the result is "run-3".
hvx_core::Result<std::string> create_recording_folder(const fs::path& dir, const std::string& name) {
    // The name comes from the user: it names one folder inside `dir`, never a path elsewhere.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return hvx_core::fail(fmt::format("the recording name \"{}\" is not a folder name", name));
    for (std::uint64_t n = 1;; ++n) {
        const std::string candidate = n == 1 ? name : fmt::format("{}-{}", name, n);
        if (::mkdir((dir / candidate).c_str(), 0700) == 0) return candidate;
        // Only a taken name leads to another try; an error such as a missing parent would repeat
        // for every number.
        if (errno != EEXIST) return hvx_core::fail(os_error(errno));
    }
}

// Blocks until the recording has ended; the job is moved in, so its shares of the queue and the
// status last that long.
void recording_writer(RecordingJob job, WriterTiming timing) { Writer(std::move(job), timing).run(); }

}  // namespace mqtt_engine::recording
