/*
 * Turns a connection's session state into short rows of text, icon, tone, badge and command, and
 * topic maps into document rows. A missing session gives a single offline row; otherwise the
 * status variant picks the rows, and only a session that is up goes on to the problem count, TLS,
 * write guard and protocol rows. Rows appear in the order they are pushed, so that order is the
 * display order handed to the caller. Nothing here changes the profile or the session.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/proto/notices.hpp>

#include <mqtt_ui/plugin/ids.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

namespace icons = tessel_ui::icons;
using halvex::ConnectionNotice;
using halvex::Tone;
using Status = mqtt_engine::SessionStatus;

// The parameters run in another order than the fields the braces fill (text, badge, command, icon,
// tone); a change to one order must be matched in the other.
ConnectionNotice notice(std::string text, std::string_view icon, Tone tone, std::optional<std::string> badge = std::nullopt,
                        std::optional<std::string> command = std::nullopt) {
    return {std::move(text), std::move(badge), std::move(command), std::string(icon), tone};
}

// A missing failure record and a kind without its own word both read "failed", so the badge is
// never empty.
std::string failure_badge(const std::optional<mqtt_engine::Failure>& failure) {
    if (!failure) return "failed";
    switch (failure->kind) {
        case mqtt_engine::FailureKind::TlsError: return "TLS";
        case mqtt_engine::FailureKind::ConnackRefused: return "refused";
        case mqtt_engine::FailureKind::Timeout: return "timeout";
        case mqtt_engine::FailureKind::Config: return "settings";
        default: return "failed";
    }
}

void connected_notices(std::vector<ConnectionNotice>& out, const store::Profile& profile, const mqtt_engine::ConnState& s,
                       std::span<const Problem> problems) {
    // Info items are left out of the count: one Error, one Warning and two Infos read "2
    // problems", and Infos alone give no row.
    const auto counted = std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.severity != Severity::Info; });
    if (counted > 0) {
        // One Error among the items is enough to turn the whole row from Warning to Bad.
        const bool error = std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.severity == Severity::Error; });
        out.push_back(notice(fmt::format("{} problem{}", counted, counted == 1 ? "" : "s"), icons::alert_triangle,
                             error ? Tone::Bad : Tone::Warning));
    }
    if (!s.tls) out.push_back(notice("No TLS: plain TCP", icons::unlock, Tone::Muted));
    if (profile.safety == store::Safety::Live)
        out.push_back(notice("Live plant: publishes ask for the topic", icons::lock, Tone::Muted));
    else if (profile.safety == store::Safety::ReadOnly)
        out.push_back(notice("Read-only: publishing is hidden", icons::eye, Tone::Muted));
    // The TLS version is added only when the session has its TLS details; without them the text
    // ends after the protocol version.
    const std::string tls = s.tls_info ? fmt::format(" · {}", s.tls_info->version) : std::string();
    out.push_back(notice(fmt::format("{} · {}{}", profile.sim ? "Serving" : "Connected", s.mqtt5 ? "MQTT 5" : "MQTT 3.1.1", tls),
                         icons::minus, profile.sim ? Tone::LitOther : Tone::Lit));
}

}  // namespace

std::vector<ConnectionNotice> connection_notices(const store::Profile& profile, const mqtt_engine::ConnState* session,
                                                 std::span<const Problem> problems) {
    std::vector<ConnectionNotice> out;
    // Must come before the visit below, which reads through the pointer. The row is the same as
    // for a Disconnected session.
    if (!session) {
        out.push_back(notice("Not connected", icons::unplug, Tone::Muted, "offline"));
        return out;
    }
    std::visit(hvx_core::overloaded{
                   [&](const Status::Disconnected&) { out.push_back(notice("Not connected", icons::unplug, Tone::Muted, "offline")); },
                   [&](const Status::Connecting&) { out.push_back(notice("Connecting…", icons::loader_2, Tone::Muted)); },
                   [&](const Status::Reconnecting& r) {
                       out.push_back(notice(fmt::format("Reconnecting, attempt {}", r.attempt), icons::refresh_cw, Tone::Warning,
                                            "reconnecting"));
                   },
                   [&](const Status::Failed&) {
                       // The failure's own text is preferred, with a general one when none was
                       // recorded. A second row carries the retry: for profile id p1 its command
                       // is "connect:p1".
                       out.push_back(notice(session->last_failure ? session->last_failure->text : std::string("Connection failed"),
                                            icons::alert_circle, Tone::Bad, failure_badge(session->last_failure)));
                       out.push_back(notice("Connect again", icons::refresh_cw, Tone::Muted, "Retry", fmt::format("connect:{}", profile.id)));
                   },
                   [&](const Status::Up&) { connected_notices(out, profile, *session, problems); },
               },
               session->status.value);
    return out;
}

std::vector<halvex::ProblemRow> map_documents(std::span<const topic_maps::TopicMap> maps) {
    std::vector<halvex::ProblemRow> out;
    out.reserve(maps.size());
    for (const topic_maps::TopicMap& map : maps) {
        halvex::ProblemRow row;
        row.connection_id = map.doc.broker;
        row.subject = "Topic map";
        row.title = map.name;
        row.detail = fmt::format("{}{}", map.id, topic_maps::map_extension);
        row.note = std::to_string(map.doc.entries.size());
        // The key carries the map's id, not the name shown as the title; parse_tab_key gives that
        // id back as the tab's target.
        row.target = halvex::OpenTab{proto::map_tab_key(map.id)};
        row.level = halvex::ProblemLevel::Info;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace mqtt_ui::proto
