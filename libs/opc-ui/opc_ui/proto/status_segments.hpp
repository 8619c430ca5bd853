// The connection's part of the application's status bar, for the active tab of this plug-in: the
// status text after the connection's name, the segments on the left (publishing, identity) and on
// the right (endpoint, round trip), and the words that complete the live-plant guard. A pure
// function of the snapshot, the active tab and the user's publishing choice.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <string_view>
#include <vector>

namespace opc_ui::proto {

// Below this window width the segments that carry it give way.
inline constexpr float narrow_status_width = 960.0f;

// Without an active session the status text names the trouble ("certificate not trusted",
// "rejected", "login refused", else the row's status word) and only the endpoint is shown. With
// one, the text is the session's security; the publishing segment (command "publishing") reads
// "Publishing paused" while `publishing` is off, else "Publishing", followed by the server's
// revised interval when `tab` is the items page of one of this connection's data subscriptions.
// Nothing when `id` is not a row of the snapshot.
std::vector<halvex::StatusSegment> status_segments(const live::Snapshot& snapshot, std::string_view id,
                                                   const halvex::TabKey& tab, bool publishing);

}  // namespace opc_ui::proto
