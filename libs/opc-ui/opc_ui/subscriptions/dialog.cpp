/*
 * Draws the form that creates or changes a subscription and turns its texts into one action.
 * subscription_form fills the first state, show_subscription_form draws it every frame, and the
 * primary button or Enter in the Name field runs subscription_request. The result is either pushed
 * to `actions`, which closes the dialog, or a sentence kept in form.message while it stays open.
 * form.mode decides the title, icon, hint, button text and kind of action; the fields are the same
 * in both modes.
 */
#include <opc_ui/subscriptions/dialog.hpp>

#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/value_entry/entry.hpp>

#include <fmt/format.h>
#include <hvx_core/unicode_text.hpp>
#include <opc_core/codec/text/number.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <utility>

namespace opc_ui::subscriptions {

namespace {

using tessel_ui::Ui;

constexpr std::string_view create_hint =
    "CreateSubscription with the connection's keep-alive and lifetime counts; the server may revise the interval. "
    "The sampling interval is what the items added to it ask for; `-1` follows the publishing interval.";
constexpr std::string_view modify_hint =
    "A new interval is sent with ModifySubscription; the sampling interval applies to the items added from now on.";

// The fields; true when Enter left the Name field.
bool form_body(Ui& body, subscriptions::SubscriptionForm& form) {
    const tessel_ui::Response name = dialogs::ui::labelled_field(body, "Name", "subscription-name", form.name, "Line 3 pumps",
                                                        tessel_ui::widgets::all_width, form.fresh);
    bool no_focus = false;
    // Needs the focus state kept in form.name_focused from the last frame, because by the time
    // Enter is noticed the field may have given up the keyboard.
    const bool entered = dialogs::ui::enter_left(body.ctx(), name, form.name_focused);
    bool changed = name.changed;
    dialogs::ui::two_columns(
        body,
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Publishing interval (ms)", "subscription-publishing", form.interval,
                                          "500", width, no_focus)
                           .changed;
        },
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Sampling interval (ms)", "subscription-sampling", form.sampling, "-1",
                                          width, no_focus)
                           .changed;
        });
    // Runs after all three fields are drawn, so an edit in any of them clears the message before
    // the hint row is laid out.
    if (changed) form.message.reset();
    dialogs::ui::form_hint(body, form.message, form.mode == subscriptions::FormMode::New ? create_hint : modify_hint);
    return entered;
}

}  // namespace

std::string subscription_title(const subscriptions::SubscriptionForm& form) {
    if (form.mode == subscriptions::FormMode::Edit) return fmt::format("Modify {}", form.name);
    return fmt::format("New subscription on {}", form.connection_name);
}

bool show_subscription_form(subscriptions::SubscriptionForm& form, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    const bool create = form.mode == subscriptions::FormMode::New;
    // The shell's id is the same fixed text in both modes, while the title of an edit changes with
    // each letter typed into the name.
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("new-subscription", subscription_title(form),
                                             create ? tessel_ui::icons::plus : tessel_ui::icons::sliders_horizontal);
    shell.width = 480;
    bool entered = false;
    dialogs::ui::FooterPress press;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = form_body(body, form); },
        [&](Ui& footer) { press = dialogs::ui::form_footer(footer, create ? "Create subscription" : "Apply"); });
    bool open = !dismissed && !press.cancel;
    // Cancel and dismissal come first: Enter in the same frame as either sends nothing.
    if (open && (press.submit || entered)) {
        auto request = subscription_request(form);
        if (request) {
            actions.push_back(std::move(*request));
            open = false;
        } else {
            form.message = std::move(request.error());
        }
    }
    // Run on both ways out, after a queued action as well as after a cancel, and with the same
    // shell the frame was drawn with.
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}

// Turns the numbers into texts, since the fields edit text and subscription_request parses it
// again on confirmation. A sampling_ms of -1 fills the field with the value that follows the
// publishing interval.
SubscriptionForm subscription_form(FormMode mode, opc_engine::SubId sub, std::string conn_id,
                                   std::string connection_name, std::string name, std::uint32_t interval_ms,
                                   double sampling_ms) {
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

namespace {

constexpr std::uint32_t one_day_ms = 86'400'000;

}  // namespace

std::optional<std::uint32_t> publishing_interval(std::string_view text) {
    const auto ms = connection_dialog::whole_number(text);
    // Both ends are accepted: 1 and 86,400,000 pass, 0 and 86,400,001 do not.
    if (!ms || *ms < 1 || *ms > one_day_ms) return std::nullopt;
    return ms;
}

std::optional<double> sampling_interval(std::string_view text) {
    // The Double entry refuses the words for infinity and not-a-number and anything not finite.
    const auto value = value_entry::parse_scalar(opc_core::BuiltinType::Double, text);
    if (!value) return std::nullopt;
    // The value was parsed as a Double, so std::get finds a double; the cast names the variant
    // type that std::get works on.
    const double ms = std::get<double>(static_cast<const opc_core::VariantData&>(*value));
    // -1 itself passes, as do 0 and 0.5, while -1.5 is refused.
    if (ms < -1) return std::nullopt;
    return ms;
}

// Checks in field order and returns at the first failure, so with an empty name and a bad interval
// the user sees the name's sentence first.
std::expected<action::UiAction, std::string> subscription_request(const subscriptions::SubscriptionForm& form) {
    // The trimmed copy is both tested and sent: a name of blanks counts as empty, and " Pumps "
    // goes out as "Pumps".
    const std::string name(hvx_core::unicode::trim(form.name));
    if (name.empty()) return std::unexpected("Give the subscription a name.");
    const auto publishing = publishing_interval(form.interval);
    if (!publishing)
        return std::unexpected("The publishing interval is a whole number of milliseconds, 1 or more; the server may "
                               "revise it.");
    const auto sampling = sampling_interval(form.sampling);
    if (!sampling) return std::unexpected(std::string(sampling_message));
    const auto sampling_ms = static_cast<float>(*sampling);
    // A change names its subscription by form.sub and leaves form.items unused; a create has no id
    // to send and takes the nodes along.
    if (form.mode == subscriptions::FormMode::Edit)
        return action::UpdateSubscription{form.sub, *publishing, sampling_ms, form.conn_id, name};
    action::NodeIds nodes;
    // Takes just the node of each item, in the form's order. An empty list is accepted, giving a
    // create without nodes.
    for (const auto& item : form.items) nodes.push_back(item.node);
    return action::CreateSubscription{*publishing, sampling_ms, form.conn_id, name, std::move(nodes)};
}

}  // namespace opc_ui::subscriptions
