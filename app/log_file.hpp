// The log file "halvex.log": opened by the first record, rotated into one ".1" file before a record
// would take it past 1 MiB. A record is never split between the two files.
#pragma once

#include <hvx_core/log.hpp>
#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace halvex {

class LogFile {
public:
    static constexpr std::uint64_t default_max_len = 1'048'576;

    explicit LogFile(std::filesystem::path path, std::uint64_t max_len = default_max_len);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends one record. Failures drop the record silently: logging must never stop the program.
    void write(std::string_view record);

    // Opens the file when it is not open (creating its folders), taking its current length as the
    // number of bytes written. Returns the descriptor or the operating system's error. The caller
    // holds the writer's lock (write() does).
    hvx_core::Result<int> ensure_open();

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t written() const;

private:
    void close_file();

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    std::uint64_t max_len_;
    std::uint64_t written_ = 0;
    int fd_ = -1;
};

// The logging sink that writes through a shared LogFile.
class LogFileSink : public hvx_core::log::Sink {
public:
    explicit LogFileSink(std::shared_ptr<LogFile> file) : file_(std::move(file)) {}
    void write(std::string_view line) override { file_->write(line); }

private:
    std::shared_ptr<LogFile> file_;
};

// The filter HALVEX_LOG asks for: its directives, else (unset, not UTF-8, unparsable) the default.
hvx_core::log::Filter filter_from_env(const std::optional<std::string>& halvex_log);

}  // namespace halvex
