#include <opc_ui/subscriptions/dialog.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/subscriptions/form_check.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <fmt/format.h>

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
    if (changed) form.message.reset();
    dialogs::ui::form_hint(body, form.message, form.mode == subscriptions::FormMode::New ? create_hint : modify_hint);
    return entered;
}

}  // namespace

std::string subscription_title(const subscriptions::SubscriptionForm& form) {
    if (form.mode == subscriptions::FormMode::Edit) return fmt::format("Modify {}", form.name);
    return fmt::format("New subscription on {}", form.connection_name);
}

bool show_subscription_form(subscriptions::SubscriptionForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions) {
    const bool create = form.mode == subscriptions::FormMode::New;
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("new-subscription", subscription_title(form),
                                             create ? tessel_ui::icons::plus : tessel_ui::icons::sliders_horizontal);
    shell.width = 480;
    bool entered = false;
    dialogs::ui::FooterPress press;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = form_body(body, form); },
        [&](Ui& footer) { press = dialogs::ui::form_footer(footer, create ? "Create subscription" : "Apply"); });
    bool open = !dismissed && !press.cancel;
    if (open && (press.submit || entered)) {
        auto request = subscription_request(form);
        if (request) {
            actions.push_back(std::move(*request));
            open = false;
        } else {
            form.message = std::move(request.error());
        }
    }
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::subscriptions
