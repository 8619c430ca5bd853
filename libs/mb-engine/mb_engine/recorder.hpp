// The recorder of one connection's readings and frames, as the shared state's slot holds it.
#pragma once

#include <mb_engine/model.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace mb_engine::recorder {

class Recorder {
public:
    virtual ~Recorder() = default;

    virtual const std::string& connection_id() const = 0;
    // The status the shared state shows: id, folder, start time and both counters.
    virtual model::RecordingStatus status() const = 0;
    // The first error met while writing, if any.
    virtual std::optional<std::string> write_error() const = 0;
    // Flushes the readings file, then (when that worked) the frames file, and closes both;
    // the first flush error.
    virtual hvx_core::Status finish() = 0;
};

// Starts recording connection `id` into `folder` at engine time `now_us`.
hvx_core::Result<std::unique_ptr<Recorder>> start(const std::string& id, const std::filesystem::path& folder,
                                                  std::uint64_t now_us);

}  // namespace mb_engine::recorder
