// The rebirth dialog as drawn: the broker, what will be sent and what should follow, the encoded
// NCMD, a warning for a dead node, the progress list and the live-plant guard.
#include <mqtt_ui/dialogs/form_widgets.hpp>
#include <mqtt_ui/publish/form.hpp>
#include <mqtt_ui/sparkplug/rebirth_dialog.hpp>
#include <mqtt_ui/dialogs/rows.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>


#include <fmt/format.h>

#include <chrono>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace theme = tessel_ui::theme;
namespace widgets = tessel_ui::widgets;

TextJob mono(std::string_view text, tessel_ui::Colour colour) { return TextJob::simple(text, FontId::monospace(12), colour); }

// Runs inside the dialog frame that show_rebirth opens. What is typed into the confirm field lands
// in `d.confirm`, but the send button was already enabled or disabled for this frame, so the last
// matching letter takes effect in the next one.
void rebirth_body(Ui& body, RebirthDialog& d, const store::Profile& profile, const RebirthPreview& preview,
                  const mqtt_engine::EdgeNodeState* node) {
    const theme::Colours& c = body.colours();
    dialogs::broker_row_body(body, "Broker", profile, dialogs::identity_text(profile.identity));
    dialogs::caption_cell_row(body, "Topic", mono(preview.topic, c.text));
    dialogs::caption_cell_row(body, "Metric", mono("Node Control/Rebirth · Boolean (11) · true", c.text));
    TextJob delivery;
    delivery.append("QoS 0 · RETAIN 0 · no seq ", 0, TextFormat::simple(FontId::monospace(12), c.text));
    delivery.append("(commands carry none)", 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
    dialogs::caption_cell_row(body, "Delivery", delivery);
    // The text wraps 90 points short of the available width and never below 60: a body 400 wide
    // wraps it at 310.
    dialogs::caption_cell_row(body, "Then", TextJob::simple(rebirth_expectation(d, node), FontId::proportional(12), c.text,
                                                   std::max(body.available_width() - 90, 60.0f)));

    TextJob header;
    header.append("PUBLISH", 0, TextFormat::simple(theme::semibold(12), c.text));
    // Reads "0 bytes" when the preview could not be encoded.
    header.append(fmt::format("  {} bytes", preview.packet.size()), 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
    dialogs::text_label(body, header);
    dialogs::packet_hex(body, "mq-rebirth-hex", preview.packet, preview.fields, c.panel);

    // Dead only after a birth or a death was seen: a node known from its data alone has said neither,
    // and is just the one a rebirth is for.
    if (node && !node->born && (node->birth || node->death)) {
        // Stacked below 480 points, on one line above.
        const bool narrow = body.available_width() < 480;
        publish::note_box(body, 1, c.warn, fmt::format("{} is dead:", d.node), narrow ? "\nnobody will answer the NCMD." : "nobody will answer the NCMD.");
    }
    // Empty before sending, because the lines are built by track_rebirth, which runs only for a
    // sent dialog.
    result_notes(body, d.lines);
    // The typed confirmation is asked for only while it can still matter; after sending, the field
    // gives way to the progress lines.
    if (profile.safety == store::Safety::Live && !d.sent) {
        const tessel_ui::IdScope scope("mq-rebirth-confirm");
        widgets::confirm_field(body, dialogs::hex_colour(profile.color), profile.initials, profile.name, "is a live plant", d.node, d.confirm);
    }
}

}  // namespace

// The order within a frame counts: tracking first, so body and footer draw the current outcome,
// then the preview and the send check, then the drawing, and a send last. The command is handed
// back rather than carried out, and the host must deliver it under the same `next_request`. That
// number has to be unused, as it is how the tracker finds its own request.
RebirthFrame show_rebirth(tessel_ui::Context& ctx, RebirthDialog& d, const store::Profile& profile, const mqtt_engine::ConnState* session,
                          std::int64_t now_ms, std::uint64_t next_request) {
    RebirthFrame out;
    // Without a session nothing is tracked: the lines stay as they were last built and the dialog
    // can still be closed.
    if (session && d.sent) track_rebirth(d, *session, now_ms);
    // Points into the session's own map, so it is good for this frame only and is not stored in
    // the dialog.
    const mqtt_engine::EdgeNodeState* node = nullptr;
    if (session)
        if (auto found = session->sparkplug.nodes.find({d.group, d.node}); found != session->sparkplug.nodes.end()) node = &found->second;
    // Rebuilt each frame, so the timestamp in the shown bytes follows the clock; a negative time
    // becomes 0 before the unsigned cast.
    const RebirthPreview preview = preview_rebirth(d, profile, static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0)));
    const bool live = profile.safety == store::Safety::Live;
    const bool enabled = can_send_rebirth(d, profile, session);

    // The same id opens the dialog and forgets it below, so the two uses must stay equal.
    const std::string id = fmt::format("mq-rebirth:{}:{}", d.conn, d.node);
    const std::string title = fmt::format("Ask {} for a rebirth?", d.node);
    const tessel_ui::chrome::DialogFrame frame{.id = id,
                                               .title = title,
                                               .icon = icons::repeat,
                                               .width = 620,
                                               .icon_colour = live ? ctx.colours().bad : ctx.colours().link};
    bool send = false;
    const bool dismissed = tessel_ui::chrome::show_dialog(
        ctx, frame, [&](Ui& body) { rebirth_body(body, d, profile, preview, node); },
        [&](Ui& footer) {
            // Once the outcome is settled, "Done" replaces both "Send NCMD" and "Cancel".
            if (d.finished) {
                if (widgets::button(footer, {.label = "Done", .kind = widgets::ButtonKind::Primary}).clicked_or_activated()) out.close = true;
                return;
            }
            if (widgets::button(footer, {.icon = icons::repeat,
                                         .label = "Send NCMD",
                                         .kind = live ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary,
                                         .enabled = enabled})
                    .clicked_or_activated() &&
                enabled)
                send = true;
            // After sending, this only closes the dialog; the command already handed out isn't
            // taken back.
            if (widgets::button(footer, {.label = "Cancel"}).clicked_or_activated()) out.close = true;
        });
    // Applied after the drawing, so body and footer see one state throughout the frame; the first
    // progress line appears in the next.
    if (send) {
        d.sent = true;
        d.request = next_request;
        // The zero point for the waits, and the mark that tells new births from old ones.
        d.sent_at = now_ms;
        // Carries the ids and the request number, not the previewed bytes.
        out.command = mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::Rebirth{d.conn, d.group, d.node, next_request}};
        out.notice = {fmt::format("Rebirth asked of {}", d.node), fmt::format("{} · NCMD Node Control/Rebirth", profile.name)};
    }
    // The waits run out by the clock, perhaps with no message or input to cause a frame, so the
    // dialog asks for one every 100 ms until it is finished.
    if (d.sent && !d.finished) ctx.request_repaint_after(std::chrono::milliseconds(100));
    // A dismissal of the frame counts the same as "Cancel" or "Done".
    out.close = out.close || dismissed;
    if (out.close) tessel_ui::chrome::forget_dialog(ctx, id);
    return out;
}

}  // namespace mqtt_ui::sparkplug
