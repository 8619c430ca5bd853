/*
 * Turns the dialog's typed state into a verdict, a line of text and finally a subscription,
 * without drawing anything or changing its inputs. The check feeds both the message line and the
 * choice whether subscribing is allowed; subscribe() does not repeat it, so call it only after a
 * check that passed. What it returns is a changed copy of the profile and an engine command, and
 * both take effect only once the caller applies them.
 */
#include <mqtt_ui/subscriptions/subscribe_dialog.hpp>

#include <mqtt_core/topic.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace mqtt_ui::subscriptions {

SubscribeCheck check_subscription(const SubscribeDialog& dialog, const store::Profile& profile) {
    SubscribeCheck check;
    check.filter = std::string(hvx_core::unicode::trim(dialog.filter));
    if (auto parsed = mqtt_core::topic::parse_filter(check.filter); !parsed) {
        check.error = parsed.error().fmt();
    } else if (parsed->share_group && dialog.no_local && profile.version != 4) {
        // A Protocol Error in MQTT 5: the broker would drop the connection at every (re)subscribe.
        check.error = "No Local cannot be set on a shared subscription.";
    }
    check.duplicate = std::any_of(profile.subs.begin(), profile.subs.end(), [&](const store::Sub& s) { return s.filter == check.filter; });
    return check;
}

MessageLine message_line(const SubscribeDialog& dialog, const SubscribeCheck& check) {
    // An empty field shows the hint instead of a refusal, while the error still keeps
    // can_subscribe() false. Spaces alone count as typed, since the untrimmed text is tested.
    if (check.error && !dialog.filter.empty()) return {*check.error, true};
    if (check.duplicate) return {"This session already has that filter", true};
    return {"+ one level, # the rest; $share/<group>/<filter> shares it", false};
}

Subscription subscribe(const SubscribeDialog& dialog, const store::Profile& profile) {
    // Ids start at 1 because MQTT 5 forbids a subscription identifier of 0: saved ids 2 and 5 give
    // 6, an empty list gives 1.
    std::uint32_t id = 1;
    for (const store::Sub& s : profile.subs) id = std::max(id, s.id + 1);
    const std::string filter(hvx_core::unicode::trim(dialog.filter));
    const bool mqtt5 = profile.version != 4;
    // MQTT 3.1.1 has none of these options (the dialog hides the two switches): its SUBSCRIBE
    // carries the QoS alone, so nothing else is sent or kept.
    const bool no_local = mqtt5 && dialog.no_local;
    const bool retain_as_published = mqtt5 && dialog.retain_as_published;
    const std::uint8_t retain_handling = mqtt5 ? dialog.retain_handling : 0;

    mqtt_engine::SubRequest request;
    if (mqtt5) request.id = id;
    request.filter = filter;
    // Clamped before the cast, so that the enum holds only QoS 0, 1 or 2.
    request.opts.qos = static_cast<mqtt_core::QoS>(dialog.qos <= 2 ? dialog.qos : 0);
    request.opts.no_local = no_local;
    request.opts.retain_as_published = retain_as_published;
    request.opts.retain_handling = std::min<std::uint8_t>(retain_handling, 2);

    Subscription out{profile, mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::Subscribe{dialog.conn, std::move(request)}}};
    out.profile.subs.push_back(store::Sub{.id = id,
                                   .filter = filter,
                                   .qos = dialog.qos,
                                   .nl = no_local,
                                   .rap = retain_as_published,
                                   .rh = retain_handling,
                                   .note = std::string(hvx_core::unicode::trim(dialog.note))});
    return out;
}

}  // namespace mqtt_ui::subscriptions
