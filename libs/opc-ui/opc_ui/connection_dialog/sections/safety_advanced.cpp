// The Safety and Advanced sections: the connection's guards, and its session and transport settings.
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/switch.hpp>

#include <string_view>

namespace opc_ui::connection_dialog::sections {
namespace {

using tessel_ui::Ui;

// One field of the section: its text, the value a new profile has (shown while it is empty) and
// the field its problems belong to.
dialogs::ui::FieldSpec spec(const NewConn& dialog, std::string& text, std::string_view placeholder, FormField field) {
    // The problem is looked up again at each call, so once advanced_section has cleared a field's
    // problem, the next frame draws that row without it.
    return {text, placeholder, field, dialogs::ui::problem_of(dialog.problems, field)};
}

// Laid out as a field row (items 6 points apart), from the parts a field row is made of.
void locale_field(Ui& ui, NewConn& dialog, dialogs::ui::EditedFields& edited) {
    // Looked up once, before the input is drawn: the same result marks the input and decides
    // whether the hint appears below it, so the problem takes the hint's place.
    const std::optional<std::string_view> problem = dialogs::ui::problem_of(dialog.problems, FormField::Locales);
    ui.vertical([&](Ui& group) {
        group.set_spacing({0, 6});
        tessel_ui::form::field_label(group, "Locale");
        // An edit is only noted here. The problem is cleared in advanced_section after the rows
        // are drawn, so this frame still shows the state it began with.
        if (dialogs::ui::input_with_problem(group, dialog.form.locales, "en", true, problem).changed)
            edited.push_back(FormField::Locales);
        if (!problem)
            dialogs::ui::hint(group, tessel_ui::icons::info,
                     "LocaleIds for DisplayName and Description, in order of preference, separated by commas");
    });
}

void row(Ui& ui, std::string_view id, const tessel_ui::form::ColumnBody& left, const tessel_ui::form::ColumnBody& right) {
    tessel_ui::form::two_columns(ui, id, left, right);
}

}  // namespace

// Draws four rows of two columns whose inputs edit the form's texts in place. Nothing is parsed or
// range-checked here, and a field left empty stays empty in the form, since its default is only a
// placeholder.
void advanced_section(Ui& ui, NewConn& dialog) {
    Form& f = dialog.form;
    dialogs::ui::EditedFields edited;
    // The column bodies hold `edited`, a local, by reference, so two_columns has to run them
    // before it returns; a body run later would write to a list that is gone.
    row(
        ui, "nc-adv-1",
        [&](Ui& c) {
            dialogs::ui::field_row(c, edited, "Session timeout (minutes)",
                          spec(dialog, f.session_timeout_min, "60", FormField::SessionTimeout), "The server may revise it down");
        },
        [&](Ui& c) {
            dialogs::ui::field_row(c, edited, "Request timeout (seconds)", spec(dialog, f.request_timeout_s, "10", FormField::RequestTimeout),
                          "TimeoutHint in every RequestHeader");
        });
    row(
        ui, "nc-adv-2",
        [&](Ui& c) {
            dialogs::ui::field_row(c, edited, "Default publishing interval (ms)", spec(dialog, f.publishing_ms, "500", FormField::Publishing),
                          "For subscriptions made without their own");
        },
        [&](Ui& c) {
            // Two inputs share one row but have a FormField each, so a problem can belong to
            // either. The placeholders just meet the rule in the hint: 3 × 10 = 30.
            dialogs::ui::field_pair_row(c, edited, "Keep-alive / lifetime count", spec(dialog, f.keep_alive_count, "10", FormField::KeepAlive),
                               spec(dialog, f.lifetime_count, "30", FormField::Lifetime), "Lifetime at least 3 × keep-alive");
        });
    row(
        ui, "nc-adv-3",
        [&](Ui& c) {
            dialogs::ui::field_row(c, edited, "Max message size (MB)", spec(dialog, f.max_message_mb, "16", FormField::MaxMessage),
                          "The largest message sent or accepted");
        },
        [&](Ui& c) {
            // As the hint has it, the placeholders give pauses of 1, 2, 4, 8 and 16 seconds, and
            // then 30, the longest.
            dialogs::ui::field_pair_row(c, edited, "Reconnect pause, first / longest (s)",
                               spec(dialog, f.reconnect_first_s, "1", FormField::ReconnectFirst),
                               spec(dialog, f.reconnect_longest_s, "30", FormField::ReconnectLongest),
                               "Doubles from the first pause to the longest");
        });
    row(
        ui, "nc-adv-4", [&](Ui& c) { locale_field(c, dialog, edited); },
        [&](Ui& c) {
            // With the placeholder of 60 minutes, renewal at 75 % falls after 45 minutes.
            dialogs::ui::field_row(c, edited, "Secure channel lifetime (minutes)",
                          spec(dialog, f.channel_lifetime_min, "60", FormField::ChannelLifetime),
                          "Renewed at 75 %; the server may revise it");
        });
    // Clearing does not check the new text: an edited field loses its problem at once, even if the
    // text is still wrong, until the form is validated again.
    for (const FormField field : edited) clear_problems(dialog.problems, field);
}

// The switches write straight into `safety`. Live plant and Read-only exclude each other only when
// one of them is switched on: a profile that arrives with both set keeps both until then.
void safety_section(tessel_ui::Ui& ui, store::Safety& safety) {
    namespace switch_ = tessel_ui::widgets::switch_;
    dialogs::ui::subheading(ui, "Guards for this connection");
    // The click is kept for later, because the choice between the two guards needs the new value
    // of both switches.
    const bool live_clicked = switch_::show(ui, safety.live_plant, "Live plant",
                                            "Writes and method calls ask for the node's name; the connection colour "
                                            "tints the toolbar and status bar")
                                  .changed;
    const bool read_only_clicked =
        switch_::show(ui, safety.read_only, "Read-only", "Hide every write, method call and acknowledge for this connection")
            .changed;
    // Read-only hides the very writes that Live plant guards: the one switched on last holds.
    if (read_only_clicked && safety.read_only) safety.live_plant = false;
    // Example: Live plant is on and Read-only is switched on, so the line above turns Live plant
    // off and this one does nothing. Switching either off leaves the other alone. Both switches
    // are already drawn, so the one turned off shows it in the next frame.
    if (live_clicked && safety.live_plant) safety.read_only = false;
    (void)switch_::show(ui, safety.read_back, "Read back after write", "Read Value with MaxAge 0 after each write and compare");
    (void)switch_::show(ui, safety.confirm_writes, "Confirm every write",
                        "Show the Variant and the node before sending, even on the bench");
}

}  // namespace opc_ui::connection_dialog::sections
