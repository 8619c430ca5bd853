// The subscription dialog's form: a new subscription or the edit of one, with its texts as the
// dialog shows them.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::subscriptions {

enum class FormMode : std::uint32_t { New = 0, Edit = 1 };

struct SubscriptionForm {
    std::string conn_id;
    std::string connection_name;
    std::string name;
    std::string interval;  // the publishing interval in ms, decimal digits
    std::string sampling;  // the sampling interval in ms as a number text; "-1": the publishing interval
    std::vector<opc_engine::engine::ItemRequest> items;
    std::optional<std::string> message;
    FormMode mode = FormMode::New;
    opc_engine::SubId sub;  // 0 for a new one
    bool fresh = true;      // set when made; the dialog host's
    bool name_focused = false;  // the Name field held the keyboard in the last frame (Enter leaves it)
};

SubscriptionForm subscription_form(FormMode mode, opc_engine::SubId sub, std::string conn_id,
                                   std::string connection_name, std::string name, std::uint32_t interval_ms,
                                   double sampling_ms);

}  // namespace opc_ui::subscriptions
