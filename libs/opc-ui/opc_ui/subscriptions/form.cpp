/*
 * Builds a subscription dialog's form from typed values, turning both intervals into the editable
 * texts that form_check.cpp later parses back.
 */
#include <opc_ui/subscriptions/form.hpp>

#include <opc_core/codec/text/number.hpp>

#include <utility>

namespace opc_ui::subscriptions {

SubscriptionForm subscription_form(FormMode mode, opc_engine::SubId sub, std::string conn_id,
                                   std::string connection_name, std::string name, std::uint32_t interval_ms,
                                   double sampling_ms) {
    // What is not set below keeps its default: no items, no message, and fresh true.
    SubscriptionForm form;
    form.conn_id = std::move(conn_id);
    form.connection_name = std::move(connection_name);
    form.name = std::move(name);
    form.interval = std::to_string(interval_ms);
    form.sampling = opc_core::codec::text::format_double(sampling_ms);
    form.mode = mode;
    form.sub = sub;
    return form;
}

}  // namespace opc_ui::subscriptions
