// The TCP address of a stopped simulator, as its page lets the user change it: the check of the
// typed "host:port" and the row that edits it. The row only queues the save; the plug-in writes
// the connection after the frame, and the next start listens there.
#pragma once

#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace mb_ui::plugin {
struct ViewSink;
}

namespace mb_ui::simulator {

// Why the simulator cannot listen on `text`, "host:port" (an IPv6 host in brackets), checked as the
// connection form checks a TCP host and port; none when it can.
std::optional<std::string_view> tcp_address_problem(std::string_view text);

// The row under the header: "TCP address", the field with the saved address `saved` of connection
// `id`, "Save" and the refusal of the last save. Save (or Enter in the field) queues the checked
// address for saving; an address that fails the check stays in the field with the reason.
void tcp_address_row(tessel_ui::Ui& ui, plugin::SimulatorViewState& state, std::string_view saved, const std::string& id,
                     plugin::ViewSink& sink);

}  // namespace mb_ui::simulator
