// What the explorer shows under a connection's entry: where the connection stands, in a few
// sentences with a badge or a one-click command. A pure function of the snapshot.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/records.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

// The session's security as the notices and the status bar name it: "{policy} · Sign & Encrypt",
// "{policy} · Sign", or "No security" for the mode None.
std::string security_text(const live::ConnSnapshot& row);

// By the row's state: the trust, rejection, login, opening, failure or offline notices; for an
// active session its problem count (attention items of this connection that are not mere
// information), its guard (or the lack of security when it has none) and the session line.
// Commands are "review:{id}" and "connect:{id}". None when `id` is not a row of the snapshot.
std::vector<halvex::ConnectionNotice> connection_notices(const live::Snapshot& snapshot, std::string_view id);

}  // namespace opc_ui::proto
