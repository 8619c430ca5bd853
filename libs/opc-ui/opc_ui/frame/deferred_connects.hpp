// Connects that waited for a password or key passphrase: once the secret worker answers, the frame
// sends the connect, or drops the connection's row and tells the user why it did not connect.
#pragma once

#include <opc_ui/frame/bench_start.hpp>
#include <opc_ui/live/engine_profile.hpp>
#include <opc_ui/profile.hpp>

#include <opc_engine/ids.hpp>

#include <hvx_core/channel.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::frame {

inline constexpr std::string_view could_not_connect = "Could not connect";
inline constexpr std::string_view background_work_failed = "The background work failed";

struct PendingConnect {
    hvx_core::Receiver<live::ConnectReply> reply;
    std::string profile_id;
    opc_engine::ConnId conn;
};

// A notice for the user's toast: title, detail and one icon glyph.
struct FrameNotice {
    std::string title;
    std::string detail;
    std::string icon;
    friend bool operator==(const FrameNotice&, const FrameNotice&) = default;
};

// What the answered connects left for the caller: the connections whose rows go, and why, in the
// order the answers were taken.
struct ConnectFailures {
    std::vector<opc_engine::ConnId> dropped;
    std::vector<FrameNotice> notices;
};

// Takes every answer that is there, in list order, and keeps the unanswered entries in order. A
// ready connect is sent at once; a refusal, a missing password or a worker that ended without an
// answer ("The background work failed") drops the row and gives "Could not connect" with
// "<profile name>: <why>" (the id when the profile has gone since).
ConnectFailures take_deferred_connects(std::vector<PendingConnect>& pending, std::span<const Profile> profiles,
                                       const SendCommand& send);

}  // namespace opc_ui::frame
