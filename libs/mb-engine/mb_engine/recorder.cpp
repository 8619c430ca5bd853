// The files of a recording: created new (never truncated) and owner-only in an owner-only folder,
// as a recording holds plant values and raw frames; written through 64 KiB buffers, the first write
// error latched so that both files stop at the same point.
#include <mb_engine/recorder.hpp>

#include <mb_engine/recorder_lines.hpp>

#include <mb_core/map.hpp>

#include <hvx_core/append_file.hpp>
#include <hvx_core/csv_field.hpp>
#include <hvx_core/recording_dirs.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include <unistd.h>

namespace mb_engine::recorder {
namespace {

constexpr std::size_t buffer_size = 65536;
constexpr int max_suffix = 1000;

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// An open file behind its write buffer.
class BufferedFile {
public:
    BufferedFile() = default;
    explicit BufferedFile(int fd) : fd_(fd) { buffer_.reserve(buffer_size); }
    BufferedFile(BufferedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}
    BufferedFile& operator=(BufferedFile&& other) noexcept {
        std::swap(fd_, other.fd_);
        std::swap(buffer_, other.buffer_);
        return *this;
    }
    ~BufferedFile() {
        (void)flush();
        close();
    }

    void buffer(std::string_view text) { buffer_.append(text); }

    // Appends `text`; the buffer goes to disk first when it cannot take it, and a text larger than
    // the buffer goes straight after it.
    hvx_core::Status append(std::string_view text) {
        if (buffer_.size() + text.size() > buffer_size) {
            if (auto s = flush(); !s) return s;
            if (text.size() > buffer_size) return write_out(text);
        }
        buffer_.append(text);
        return hvx_core::ok();
    }

    hvx_core::Status flush() {
        if (buffer_.empty()) return hvx_core::ok();
        auto s = write_out(buffer_);
        buffer_.clear();
        return s;
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    hvx_core::Status write_out(std::string_view text) {
        if (fd_ < 0) return hvx_core::fail("the file is closed");
        while (!text.empty()) {
            const ssize_t n = ::write(fd_, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return hvx_core::fail(errno_text(errno));
            if (n == 0) return hvx_core::fail(errno_text(EIO));
            text.remove_prefix(std::size_t(n));
        }
        return hvx_core::ok();
    }

    int fd_ = -1;
    std::string buffer_;
};

// Whether something already stands at `path` (a link too, dangling or not).
bool taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

struct Opened {
    BufferedFile readings;
    BufferedFile frames;
};

// Both files under the first free stem: "{stem}", then "{stem}-2", "{stem}-3", … A stem counts as
// taken when either of its files exists.
hvx_core::Result<Opened> open_pair(const std::filesystem::path& folder, const std::string& stem) {
    for (int n = 1; n <= max_suffix; ++n) {
        const std::string name = n == 1 ? stem : fmt::format("{}-{}", stem, n);
        const auto readings_path = folder / (name + "-readings.csv");
        const auto readings = hvx_core::create_new_private_file(readings_path);
        if (!readings && taken(readings_path)) continue;
        if (!readings) return hvx_core::fail(readings.error());
        const auto frames_path = folder / (name + "-frames.txt");
        const auto frames = hvx_core::create_new_private_file(frames_path);
        if (!frames) {
            ::close(*readings);
            std::error_code ignored;
            std::filesystem::remove(readings_path, ignored);  // empty, and ours: made just now
            if (taken(frames_path)) continue;
            return hvx_core::fail(frames.error());
        }
        return Opened{BufferedFile(*readings), BufferedFile(*frames)};
    }
    return hvx_core::fail(fmt::format("every file name for {} is taken", stem));
}

class FileRecorder final : public Recorder {
public:
    FileRecorder(std::string id, std::string folder, std::uint64_t start_us, Clocks clocks, Opened files)
        : id_(std::move(id)), folder_(std::move(folder)), start_us_(start_us), clocks_(std::move(clocks)),
          readings_(std::move(files.readings)), frames_(std::move(files.frames)) {
        line_.reserve(256);
        readings_.buffer("time,unit,register,raw_words,value,unit_of_measure\n");
    }

    const std::string& connection_id() const override { return id_; }

    model::RecordingStatus status() const override { return {id_, folder_, start_us_, readings_count_, frames_count_}; }

    std::optional<std::string> write_error() const override { return write_error_; }

    void write_reading(const mb_core::Register& reg, std::uint8_t unit, std::span<const std::uint16_t> raw,
                       std::string_view value_text, std::uint64_t time_us) override {
        if (write_error_) return;
        line_.clear();
        push_utc_time(line_, wall_time(start_wall_now(), start_us_, time_us));
        fmt::format_to(std::back_inserter(line_), ",{},", unit);
        // Names and units are the user's, value texts may be the device's: none may become a formula.
        hvx_core::append_text_field(line_, reg.name);
        line_.push_back(',');
        push_raw_words(line_, raw);
        line_.push_back(',');
        hvx_core::append_value_field(line_, value_text);
        line_.push_back(',');
        hvx_core::append_text_field(line_, reg.unit);
        line_.push_back('\n');
        ++readings_count_;
        latch(readings_.append(line_));
    }

    void write_frame(const FrameRecord& record) override {
        if (write_error_) return;
        line_.clear();
        push_frame_record(line_, record, start_wall_now(), start_us_);
        ++frames_count_;
        latch(frames_.append(line_));
    }

    void flush() override {
        if (write_error_) return;
        latch(readings_.flush());
        if (!write_error_) latch(frames_.flush());
    }

    hvx_core::Status finish() override {
        hvx_core::Status result = readings_.flush();
        if (result) result = frames_.flush();
        readings_.close();
        frames_.close();
        return result;
    }

private:
    // The wall time of the start engine time by the two clocks as they read now. The engine clock
    // stands still while the computer sleeps and the wall clock may be stepped, so this moves off
    // the wall time read at the start; a line is written right after what it records, so it gets
    // the wall time of its writing.
    WallTime start_wall_now() const {
        const auto engine_now = static_cast<std::int64_t>(clocks_.engine_now_us());
        const auto since_start = std::chrono::microseconds(engine_now - static_cast<std::int64_t>(start_us_));
        return clocks_.wall_now() - std::chrono::duration_cast<WallTime::duration>(since_start);
    }

    void latch(const hvx_core::Status& s) {
        if (!s && !write_error_) write_error_ = s.error();
    }

    std::string id_;
    std::string folder_;
    std::uint64_t start_us_;
    Clocks clocks_;
    BufferedFile readings_;
    BufferedFile frames_;
    std::uint64_t readings_count_ = 0;
    std::uint64_t frames_count_ = 0;
    std::string line_;
    std::optional<std::string> write_error_;
};

}  // namespace

hvx_core::Result<std::unique_ptr<Recorder>> start(const std::string& id, const std::filesystem::path& folder,
                                                  std::uint64_t now_us, WallTime start_wall, Clocks clocks) {
    if (auto made = hvx_core::create_owner_only_dirs(folder); !made) return hvx_core::fail(made.error());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start_wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto files = open_pair(folder, file_stem(id, local));
    if (!files) return hvx_core::fail(files.error());
    return std::unique_ptr<Recorder>(std::make_unique<FileRecorder>(id, folder.string(), now_us, std::move(clocks), std::move(*files)));
}

}  // namespace mb_engine::recorder
