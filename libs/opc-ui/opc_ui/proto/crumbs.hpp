// What the shell shows of the plug-in in its own frame: the active page's title path, the attention
// items it counts and lists, the watch lists among the project's documents, and whether pasted
// bytes are an OPC UA TCP message.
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
#include <vector>

namespace opc_ui::proto {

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

}  // namespace opc_ui::proto
