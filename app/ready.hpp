// The ready file: when HALVEX_READY_FILE names a file, "ready" is written into it once, after the
// first frame ran, so that scripts and tests know the window is up.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace halvex {

// The path HALVEX_READY_FILE names; an empty value counts as unset.
std::optional<std::filesystem::path> ready_file_from_env(const std::optional<std::string>& value);

// Creates or truncates the file and writes the five bytes "ready".
hvx_core::Status write_ready_file(const std::filesystem::path& path);

// Writes the file the first time it is called after a frame; later calls do nothing. A failure is
// logged as "the ready file was not written: {}".
class ReadyFile {
public:
    explicit ReadyFile(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}
    void after_frame();
    bool done() const { return done_; }

private:
    std::optional<std::filesystem::path> path_;
    bool done_ = false;
};

}  // namespace halvex
