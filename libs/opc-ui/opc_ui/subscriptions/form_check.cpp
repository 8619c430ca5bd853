/*
 * Checks the texts of a subscription form and turns them into one create or update action. The two
 * interval parsers return nothing for a refused text, and subscription_request turns that into the
 * sentence the user reads.
 */
#include <opc_ui/subscriptions/form_check.hpp>

#include <opc_ui/connection_dialog/form_texts.hpp>
#include <opc_ui/value_entry/entry.hpp>

#include <hvx_core/unicode_text.hpp>

namespace opc_ui::subscriptions {

namespace {

// 24 × 60 × 60 × 1000.
constexpr std::uint32_t one_day_ms = 86'400'000;

}  // namespace

std::optional<std::uint32_t> publishing_interval(std::string_view text) {
    const auto ms = connection_dialog::whole_number(text);
    // Both ends are included: "1" and "86400000" pass, "0" and "86400001" do not.
    if (!ms || *ms < 1 || *ms > one_day_ms) return std::nullopt;
    return ms;
}

std::optional<double> sampling_interval(std::string_view text) {
    // The Double entry refuses the words for infinity and not-a-number and anything not finite.
    const auto value = value_entry::parse_scalar(opc_core::BuiltinType::Double, text);
    if (!value) return std::nullopt;
    const double ms = std::get<double>(static_cast<const opc_core::VariantData&>(*value));
    // Not-a-number would slip through this comparison, so it relies on the entry above having
    // refused it.
    if (ms < -1) return std::nullopt;
    return ms;
}

std::expected<UiAction, std::string> subscription_request(const subscriptions::SubscriptionForm& form) {
    const std::string name(hvx_core::unicode::trim(form.name));
    if (name.empty()) return std::unexpected("Give the subscription a name.");
    const auto publishing = publishing_interval(form.interval);
    if (!publishing)
        return std::unexpected("The publishing interval is a whole number of milliseconds, 1 or more; the server may "
                               "revise it.");
    const auto sampling = sampling_interval(form.sampling);
    if (!sampling) return std::unexpected(std::string(sampling_message));
    // Narrowed only after the check on the double, as the actions carry a float.
    const auto sampling_ms = static_cast<float>(*sampling);
    if (form.mode == subscriptions::FormMode::Edit)
        return action::UpdateSubscription{form.sub, *publishing, sampling_ms, form.conn_id, name};
    action::NodeIds nodes;
    // Only the node of each item goes into the action; an edit returned above without any.
    for (const auto& item : form.items) nodes.push_back(item.node);
    return action::CreateSubscription{*publishing, sampling_ms, form.conn_id, name, std::move(nodes)};
}

}  // namespace opc_ui::subscriptions
