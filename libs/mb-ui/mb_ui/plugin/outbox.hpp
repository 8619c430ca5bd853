// What a frame's pages, dialogs and menus leave to be carried out after drawing: the user actions
// in the order queued, the toast to show (the last one left wins) and the counter every write and
// read request of the plug-in takes its next id from.
#pragma once

#include <mb_ui/plugin/actions.hpp>

#include <halvex/plugin_ctx.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mb_ui::plugin {

class Outbox {
public:
    void queue(ModbusAction action) { actions_.push_back(std::move(action)); }
    // The actions queued and not yet carried out.
    const std::vector<ModbusAction>& actions() const { return actions_; }
    // Hands the queued actions over, leaving none.
    std::vector<ModbusAction> take_actions() { return std::exchange(actions_, {}); }

    // Requests for the application, handed on in this order after the frame.
    void request(halvex::PluginRequest request) { requests_.push_back(std::move(request)); }
    std::vector<halvex::PluginRequest>& requests() { return requests_; }
    const std::vector<halvex::PluginRequest>& requests() const { return requests_; }
    std::vector<halvex::PluginRequest> take_requests() { return std::exchange(requests_, {}); }

    // The toast the frame left so far; the frame's end hands it to the application.
    std::optional<halvex::request::ShowToast>& toast() { return toast_; }
    const std::optional<halvex::request::ShowToast>& toast() const { return toast_; }

    // The last id handed out; it moves only when a request is sent.
    std::uint64_t last_write_id() const { return write_seq_; }
    std::uint64_t& write_seq() { return write_seq_; }

private:
    std::vector<ModbusAction> actions_;
    std::vector<halvex::PluginRequest> requests_;
    std::optional<halvex::request::ShowToast> toast_;
    std::uint64_t write_seq_ = 0;
};

}  // namespace mb_ui::plugin
