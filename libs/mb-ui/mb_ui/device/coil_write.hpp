// A coil write sent from the register inspector: the register table tracks its latest one, finds
// its entry in the connection's write log by the request id, shows its status under the coil's
// chooser and announces its outcome once with a toast.
#pragma once

#include <mb_engine/model.hpp>

#include <halvex/plugin_ctx.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mb_ui::device {

// What the write log says about one coil write.
struct CoilWriteOutcome {
    struct None {};         // no write is tracked
    struct NotFinished {};  // pending, or not in the log yet
    struct Failed {
        std::string text;
    };
    struct Done {
        std::optional<std::vector<std::uint16_t>> read_back;  // when the connection reads back
        std::uint64_t ms = 0;                                 // the round trip, rounded up
    };
    std::variant<None, NotFinished, Failed, Done> value;
    bool finished() const { return value.index() >= 2; }
};

// The outcome of write `id` in `log`; none without a write.
CoilWriteOutcome coil_write_outcome(std::optional<std::uint64_t> id, const std::deque<mb_engine::model::WriteEntry>& log);

// The line under the chooser: "Sending FC05 to unit 3…", "Unit 3 echoed the request · 2 ms" (with
// " · read back ON" or "OFF" after a read-back), or "Write failed: …".
struct CoilWriteStatus {
    bool finished = false;
    bool failed = false;
    std::string text;
};
CoilWriteStatus coil_write_status(const CoilWriteOutcome& outcome, std::uint8_t unit);

// The latest coil write of a device page.
struct CoilWriteTrack {
    std::optional<std::uint64_t> id;  // none: no coil write made yet
    std::size_t register_index = 0;
    bool on = false;
    bool announced = false;
};

// The toast of a finished write: "pump → ON" or "pump not switched ON", and "FC05 to unit 3", with a
// tick or a cross.
halvex::request::ShowToast coil_toast(std::string_view register_name, bool on, bool failed, std::uint8_t unit);

}  // namespace mb_ui::device
