/*
 * Runs one frame of the modal publish window and reports what the host must do: send a command,
 * show a notice or close. The preview is built first, then an earlier send is tracked, then the
 * form and the footer are drawn from those results. A click on the primary button is only noted
 * while drawing, and the command is built after the window is done. The dialog state carries the
 * request number and the send time to later frames, which follow the outcome.
 */
#include <mqtt_ui/publish/dialog.hpp>

#include <mqtt_ui/publish/form.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>


#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace mqtt_ui::publish {
namespace {

// The window's height the publish form leaves to the dialog's header, footer and margins, and the
// least height of its scrolling body.
constexpr float body_margin = 220;
// Wins over the margin in a low window, so the form keeps a usable scrolling area.
constexpr float least_body_height = 240;

}  // namespace

PublishFrame publish_dialog(tessel_ui::Context& ctx, PublishDialog& d, const store::Profile& profile,
                            const mqtt_engine::ConnState* session, std::int64_t now_ms, std::uint64_t next_request) {
    namespace icons = tessel_ui::icons;
    namespace widgets = tessel_ui::widgets;
    using tessel_ui::Ui;

    PublishFrame out;
    // The clock is clamped at zero before the cast, since a negative time would turn into a huge
    // unsigned one. The preview reflects the state before this frame's edits, which reach it on
    // the next frame.
    const PublishPreview& preview = d.kept_preview.get(d, profile, session, static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0)));
    // Runs before the button state is computed and the footer is drawn, so progress found now
    // shows in this same frame. Without a session there is nothing to track against.
    if (d.sent && session) track_publish(d, *session, now_ms);
    const bool enabled = can_publish(d, preview, profile, session);
    const bool live = profile.safety == store::Safety::Live;

    // Contains the connection, so dialogs of different connections have separate ids. The same id
    // keys the stored height and the final forget_dialog call.
    const std::string id = "mq-publish:" + d.conn;
    const std::string title = fmt::format("{}{}?", d.clear ? "Clear the retained message on " : "Publish to ", confirmation_word(d.topic));
    const tessel_ui::chrome::DialogFrame frame{.id = id,
                                               .title = title,
                                               .icon = d.clear ? icons::eraser : icons::send,
                                               .width = 680,
                                               .icon_colour = live ? std::optional(ctx.colours().bad) : std::nullopt};
    bool send = false;
    const bool dismissed = tessel_ui::chrome::show_dialog(
        ctx, frame,
        [&](Ui& body) {
            // The form scrolls inside at most the window's height less the dialog's frame (never
            // less than its least height); the area is as tall as the form measured in the last
            // frame when that is less.
            tessel_ui::Memory& memory = ctx.memory();
            const tessel_ui::Id key = tessel_ui::Id::global(id + ":height");
            // A window 900 high allows a body of 680; one 400 high would leave 180 and gets 240.
            const float limit = std::max(ctx.screen_rect().height() - body_margin, least_body_height);
            const float* measured = memory.get<float>(key);
            // The first frame has no measurement and takes the full limit. With a limit of 680, a
            // form measured at 500 then gets 500, and one measured at 1000 gets 680 and scrolls.
            const float height = std::min(measured ? *measured : limit, limit);
            const float width = body.available_width();
            body.child(tessel_ui::Rect::from_min_size(body.cursor(), {width, height}), body.make_id("mq-publish-body"), [&](Ui& area) {
                tessel_ui::widgets::scroll_area(area, "mq-publish-scroll", [&](Ui& inner) {
                    const float top = inner.cursor().y;
                    publish_form(inner, d, publish_view(d, profile, preview, session));
                    // Measured inside the scroll area, so this is the height of the whole form and
                    // not of the part in view.
                    memory.put(key, inner.cursor().y - top);
                });
            });
            body.advance({width, height});
        },
        [&](Ui& footer) {
            // Once the publish is finished the footer offers neither sending nor cancelling, just
            // the way out.
            if (d.finished) {
                if (widgets::button(footer, {.label = "Done", .kind = widgets::ButtonKind::Primary}).clicked_or_activated()) out.close = true;
            } else {
                const widgets::ButtonKind kind = live ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary;
                if (widgets::button(footer, {.icon = d.clear ? icons::eraser : icons::send,
                                             .label = d.clear ? "Clear retained" : "Publish",
                                             .kind = kind,
                                             .enabled = enabled})
                        .clicked_or_activated() &&
                    enabled)
                    send = true;
                // Closes the window and puts no command in the frame, so it does not recall a
                // publish that was already sent.
                if (widgets::button(footer, {.label = "Cancel"}).clicked_or_activated()) out.close = true;
            }
            // 4 is the protocol level of MQTT 3.1.1; any other version is labelled 5.0.
            const auto label = footer.fonts().layout(tessel_ui::TextJob::simple(profile.version == 4 ? "MQTT 3.1.1" : "MQTT 5.0",
                                                                                tessel_ui::FontId::proportional(12),
                                                                                footer.colours().text_muted));
            const tessel_ui::Response r = footer.allocate(label->size, tessel_ui::Sense::Hover);
            if (r.visible) footer.painter().galley(r.rect.min, *label, footer.colours().text_muted);
        });
    if (send) {
        // The state and the command take the same request number, and sent_at uses this frame's
        // clock. Later frames need these to follow the publish.
        d.sent = true;
        d.request = next_request;
        d.sent_at = now_ms;
        out.command = publish_command(d, preview, next_request);
        out.notice = publish_notice(d, profile);
    }
    // Without this a window with no input might not be drawn again, and tracking happens only when
    // a frame runs. It stops once the publish is finished.
    if (d.sent && !d.finished) ctx.request_repaint_after(std::chrono::milliseconds(100));
    // A dismissal of the window counts like a click on Cancel or Done, and both lead to the same
    // cleanup.
    out.close = out.close || dismissed;
    if (out.close) tessel_ui::chrome::forget_dialog(ctx, id);
    return out;
}

}  // namespace mqtt_ui::publish
