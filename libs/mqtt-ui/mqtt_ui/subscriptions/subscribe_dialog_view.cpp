// The subscribe dialog as drawn: the connection, the filter with its check, the options and a note.
#include <mqtt_ui/dialogs/form_widgets.hpp>
#include <mqtt_ui/subscriptions/subscribe_dialog.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>


#include <limits>

namespace mqtt_ui::subscriptions {

// Draws one frame and reports the clicks; it edits `dialog` in place but leaves the profile alone,
// so acting on `subscribe` is up to the caller. A click on Subscribe does not set `close`, so the
// caller has to look at both flags.
SubscribeFrame show_subscribe(tessel_ui::Context& ctx, SubscribeDialog& dialog, const store::Profile& profile) {
    using tessel_ui::FontId;
    using tessel_ui::TextFormat;
    using tessel_ui::TextJob;
    using tessel_ui::Ui;
    namespace icons = tessel_ui::icons;
    namespace widgets = tessel_ui::widgets;
    constexpr float full = std::numeric_limits<float>::infinity();

    SubscribeFrame out;
    // Taken once, before the widgets run: the message, the field's error mark and the button all
    // follow the same verdict. A character typed in this frame is therefore judged in the next
    // one.
    const SubscribeCheck check = check_subscription(dialog, profile);
    // The connection is part of the id, which keeps the dialogs of two connections apart;
    // forget_dialog below must be given the same id.
    const std::string id = "mq-subscribe:" + dialog.conn;
    const tessel_ui::chrome::DialogFrame frame{.id = id, .title = "Subscribe", .icon = icons::list_filter, .width = 520};
    const bool dismissed = tessel_ui::chrome::show_dialog(
        ctx, frame,
        [&](Ui& body) {
            const auto& c = body.colours();
            TextJob subtitle;
            subtitle.append(profile.name + " · ", 0, TextFormat::simple(FontId::proportional(12), c.text));
            subtitle.append(profile.url, 0, TextFormat::simple(FontId::monospace(12), c.text_secondary));
            dialogs::text_label(body, subtitle);
            {
                const tessel_ui::IdScope scope("mq-sub-filter");
                widgets::text_input(body, dialog.filter, "cold/+/compressor/#", true, full, false, check.error && !dialog.filter.empty());
            }
            // Unlike the field's own mark, this line also turns to the error colour for a
            // duplicate filter.
            const MessageLine line = message_line(dialog, check);
            body.add_space(-6);
            dialogs::text_label(body, TextJob::simple(line.text, FontId::proportional(11), line.error ? c.bad : c.text_muted,
                                             body.available_width()));
            dialogs::qos_rh_pickers(body, dialog.qos, dialog.retain_handling);
            // Version 4 is the protocol level of MQTT 3.1.1. Values the hidden switches may still
            // hold do no harm, because subscribe() drops them for that version.
            if (profile.version != 4) {
                widgets::switch_::show(body, dialog.no_local, "No Local", "This client's own publishes are not sent back");
                widgets::switch_::show(body, dialog.retain_as_published, "Retain As Published",
                                       "Messages keep the RETAIN flag the publisher set");
            }
            const tessel_ui::IdScope scope("mq-sub-note");
            widgets::text_input(body, dialog.note, "What it is for (shown in the inspector)", false, full, false, false);
        },
        [&](Ui& footer) {
            if (widgets::button(footer, {.icon = icons::plus, .label = "Subscribe", .kind = widgets::ButtonKind::Primary,
                                         .enabled = check.can_subscribe()})
                    .clicked_or_activated())
                out.subscribe = true;
            if (widgets::button(footer, {.label = "Cancel"}).clicked_or_activated()) out.close = true;
        });
    // Cancel and a dismissal by the dialog frame itself come out as the same request.
    out.close = out.close || dismissed;
    if (out.close || out.subscribe) tessel_ui::chrome::forget_dialog(ctx, id);
    return out;
}

}  // namespace mqtt_ui::subscriptions
