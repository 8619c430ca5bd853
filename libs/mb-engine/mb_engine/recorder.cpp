#include <mb_engine/recorder.hpp>

namespace mb_engine::recorder {

// Recording files are not written by this engine yet: every start is refused, so the shared state
// shows "cannot record in {}: {}" and no recording runs.
hvx_core::Result<std::unique_ptr<Recorder>> start(const std::string&, const std::filesystem::path&, std::uint64_t) {
    return hvx_core::fail("recording is not available in this build");
}

}  // namespace mb_engine::recorder
