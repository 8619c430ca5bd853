// What the shell shows of where a connection stands: the active page's title path and attention
// items, the status bar's segments and the notices under the connection's explorer entry.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

// What the explorer shows under a connection's entry: where the connection stands, in a few
// sentences with a badge or a one-click command. A pure function of the snapshot.

// The session's security as the notices and the status bar name it: "{policy} · Sign & Encrypt",
// "{policy} · Sign", or "No security" for the mode None.
std::string security_text(const live::ConnSnapshot& row);

// By the row's state: the trust, rejection, login, opening, failure or offline notices; for an
// active session its problem count (attention items of this connection that are not mere
// information), its guard (or the lack of security when it has none) and the session line.
// Commands are "review:{id}" and "connect:{id}". None when `id` is not a row of the snapshot.
std::vector<halvex::ConnectionNotice> connection_notices(const live::Snapshot& snapshot, std::string_view id);

// What the shell shows of the plug-in in its own frame: the active page's title path, the attention
// items it counts and lists, the watch lists among the project's documents, and whether pasted
// bytes are an OPC UA TCP message.

// The connection's "host:port" (when the page names a listed connection), then the page: the node
// text of a node page, the file of a watch list, nothing more for a server page, else the page's
// title. Crumbs that name a thing are marked as such; none for a tab that is not ours.
std::vector<halvex::Crumb> title_crumbs(const halvex::TabKey& tab, const live::Snapshot& snapshot);

// One row per attention notice, in the snapshot's order, leading to the page that shows it.
std::vector<halvex::ProblemRow> problem_rows(const live::Snapshot& snapshot);

// One row per recent watch list, under the name of the connection it resolved on (the id when that
// connection is gone, nothing when it never resolved); `summaries` are by path.
std::vector<halvex::ProblemRow> watch_documents(const live::Snapshot& snapshot,
                                                const std::map<std::string, watch_list::Resolution>& summaries);

// At least 8 bytes, a message type ("HEL", "ACK", "ERR", "RHE", "OPN", "MSG", "CLO"), a chunk type
// ("A", "C", "F") and a message size from 8 up to the number of bytes given.
bool looks_like_ua_message(std::span<const std::uint8_t> bytes);

// The connection's part of the application's status bar, for the active tab of this plug-in: the
// status text after the connection's name, the segments on the left (publishing, identity) and on
// the right (endpoint, round trip), and the words that complete the live-plant guard. A pure
// function of the snapshot, the active tab and the user's publishing choice.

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
