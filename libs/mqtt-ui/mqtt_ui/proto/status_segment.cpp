/*
 * Builds the status bar items for one connection from its profile, its session if there is one,
 * and the caller's clock. The protocol and TLS item, the URL and the guard wording need only the
 * profile; the rate and keep-alive items are added between them while the session is up. Values
 * from the live session win over those set in the profile.
 */
#include <mqtt_ui/proto/status_segment.hpp>

#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mqtt_ui::proto {
namespace {

namespace icons = tessel_ui::icons;
using halvex::StatusPlace;
using halvex::StatusSegment;

constexpr float narrow = 960;  // the keep-alive item gives way below this window width

StatusSegment item(std::string text, StatusPlace place, halvex::Glyph icon = {}) {
    StatusSegment s;
    s.text = std::move(text);
    s.place = place;
    s.icon = icon;
    return s;
}

std::string tls_text(const store::Profile& p, const mqtt_engine::ConnState* session, bool client_certificate) {
    // The session's TLS details come first, and only with them does a client certificate add
    // "mutual". Before that the URL decides, and one that cannot be parsed reads "no TLS".
    if (session && session->tls_info)
        return client_certificate ? fmt::format("mutual {}", session->tls_info->version) : session->tls_info->version;
    const auto address = plugin::parse_broker_url(p.url);
    return address && address->tls ? "TLS" : "no TLS";
}

}  // namespace

std::vector<StatusSegment> status_segments(const store::Profile* profile, const mqtt_engine::ConnState* session,
                                           bool client_certificate, std::int64_t now_ms, std::optional<double> inbound_rate) {
    std::vector<StatusSegment> out;
    if (!profile) return out;
    const std::string version = profile->version == 4 ? "MQTT 3.1.1" : "MQTT 5";
    out.push_back(item(fmt::format("{} · {}", version, tls_text(*profile, session, client_certificate)), StatusPlace::Text));
    if (session && std::holds_alternative<mqtt_engine::SessionStatus::Up>(session->status.value)) {
        // The test is for a given rate, not for a nonzero one: a passed 0 is shown as 0.0 and not
        // counted again.
        out.push_back(item(fmt::format("{:.1f} msg/s", inbound_rate ? *inbound_rate : mqtt_engine::topic_rate(*session, now_ms)), StatusPlace::Left, icons::arrow_down));
        // The negotiated keep-alive wins, as the broker may have changed the requested one.
        const std::uint16_t keep_alive = session->negotiated ? session->negotiated->keep_alive_s : profile->keep_alive_s;
        const std::string round_trip =
            session->round_trips.empty() ? std::string() : fmt::format(" · {} ms", session->round_trips.back().second);
        auto beat = item(fmt::format("keep-alive {} s{}", keep_alive, round_trip), StatusPlace::Left, icons::heart_pulse);
        beat.min_width = narrow;
        out.push_back(std::move(beat));
    }
    out.push_back(item(profile->url, StatusPlace::Right));
    out.push_back(item("publishes ask for the topic", StatusPlace::LiveLabel));
    return out;
}

}  // namespace mqtt_ui::proto
