/*
 * Draws the session tab from the engine's connection state. show_session falls back to a
 * connection banner until there is both a session and a CONNACK; after that it shows the strip of
 * figures and, in a scroll area, the notices, the packet timeline and the negotiation table. The
 * figures, the keep-alive notice and the timeline take their keep-alive from keep_alive_of, so
 * they agree on what was requested and what applies. The state is read afresh on each call, and
 * the one request sent back is an action queued in page.actions.
 */
#include <mqtt_ui/session/page.hpp>

#include <mqtt_ui/views/utilities.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/session/negotiation_table.hpp>
#include <mqtt_ui/views/notice_banner.hpp>

#include <halvex/records.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/metrics.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/timeline.hpp>

#include <fmt/format.h>


#include <algorithm>
#include <deque>

namespace mqtt_ui::session {
namespace {

using tessel_ui::FontId;
using tessel_ui::Ui;
namespace timeline = tessel_ui::widgets::timeline;

// Indexed by the position of the active alternative in the session status variant, so the names
// must keep that variant's order. session_figures also relies on index 1 being "Connected".
constexpr std::array<std::string_view, 5> state_names{"Connecting", "Connected", "Reconnecting", "Disconnected", "Failed"};

// The client's own limit from CONNECT, which bounds the unacknowledged QoS 1 and 2 messages the
// broker may send to it. 65,535 is the MQTT default when the property is absent.
std::uint16_t receive_maximum(const mqtt_engine::ConnState& s) {
    if (s.last_connect)
        if (const auto v = s.last_connect->props.first<mqtt_core::ReceiveMaximum>()) return *v;
    return 65'535;
}

// When the session that is up now came up; none while the link is down, where the engine still
// holds the time of the last session.
std::optional<std::int64_t> connected_since(const mqtt_engine::ConnState& s) {
    if (!s.up_since_ms || !std::holds_alternative<mqtt_engine::SessionStatus::Up>(s.status.value)) return std::nullopt;
    return std::int64_t(*s.up_since_ms);
}

// A clock that reads earlier than `since` counts as 0 min rather than a negative time. Below an
// hour only minutes show; 5,400,000 ms gives "1 h 30 min", and hours aren't folded into days, so
// 25 hours reads "25 h 0 min".
std::string up_text(std::optional<std::int64_t> since, std::int64_t now_ms) {
    if (!since) return "—";
    const std::int64_t d = std::max<std::int64_t>(now_ms - *since, 0);
    if (d < 3'600'000) return fmt::format("{} min", d / 60'000);
    return fmt::format("{} h {} min", d / 3'600'000, (d / 60'000) % 60);
}

// The silence limit is one and a half times the keep-alive, as MQTT defines it. Multiplying before
// the integer division keeps the half: 45 s gives 67 s, where dividing first would give 45 s.
void keep_alive_notice(Ui& ui, const KeepAlive& k) {
    views::notice_banner(ui, views::BannerKind::Info, fmt::format("Keep-alive revised: {} → {} s.", k.requested, k.effective),
                  fmt::format("The broker sent Server Keep Alive in CONNACK; the client now sends PINGREQ whenever it has sent "
                              "nothing for {} s, and the broker drops the session after {} s of silence.",
                              k.effective, std::uint32_t(k.effective) * 3 / 2));
}

void certificate_notices(Ui& ui, const views::PageContext& page) {
    for (const auto& cert : page.certificates) {
        const std::int64_t days = days_left(cert.not_after_ms, page.now_ms);
        // days_left rounds up, so a certificate with 29 days and an hour left counts as 30 and
        // gets no notice yet.
        if (days >= 30) continue;
        const bool open = views::notice_banner(ui, views::BannerKind::Warning, fmt::format("The client certificate expires in {} days", days),
                                        fmt::format("({}). After that the TLS handshake fails before CONNECT is sent; the broker "
                                                    "never sees this client. Renew {} with the plant CA.",
                                                    views::format_date_ms(cert.not_after_ms), views::common_name(cert.subject)),
                                        "Certificates");
        // The page switch is queued in page.actions when the banner returns true; nothing is
        // changed here while the page is being drawn.
        if (open) page.actions.push_back(plugin::action::ShowPage{halvex::SideSection::Certificates});
    }
}

// Needs two things before it shows: a Maximum QoS in the CONNACK and at least one granted
// subscription whose SUBACK code is below the QoS it asked for.
void qos_notice(Ui& ui, const mqtt_engine::ConnState& s, const mqtt_core::ConnAck& connack) {
    const auto maximum = connack.props.first<mqtt_core::MaximumQos>();
    if (!maximum) return;
    std::string filters;
    for (const auto& sub : s.subscriptions) {
        if (sub.state != mqtt_engine::SubscriptionItem::granted || !sub.code) continue;
        // Asked 2 with code 1 is listed; asked 1 with code 1 is not. SUBACK failure codes start at
        // 0x80, above any QoS, so this test skips them as well.
        if (*sub.code >= static_cast<std::uint8_t>(sub.opts.qos)) continue;
        if (!filters.empty()) filters += ", ";
        filters += sub.filter;
    }
    if (filters.empty()) return;
    views::notice_banner(ui, views::BannerKind::Info, fmt::format("Maximum QoS {}.", *maximum),
                  fmt::format("The SUBACK for {} granted QoS {} where QoS 2 was asked: messages may arrive twice, never lost.",
                              filters, *maximum));
}

// The warning style comes first: a retained Sparkplug message flagged for attention shows as Warn
// whatever its QoS. Other messages are coloured by QoS, matching the legend in session_timeline.
timeline::MarkStyle publish_style(const mqtt_engine::PacketRecord& p) {
    if (p.sparkplug_type && p.retain && p.attention) return timeline::MarkStyle::Warn;
    switch (p.qos) {
    case 1: return timeline::MarkStyle::AccentSoft;
    case 2: return timeline::MarkStyle::Good;
    default: return timeline::MarkStyle::TextFaint;
    }
}

// The marks of the last minute, newest first; the walk stops at the first older packet, so its
// cost follows the minute's traffic and not the log's length.
void session_timeline(Ui& ui, const mqtt_engine::ConnState& s, const KeepAlive& k, std::int64_t now_ms) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        row.add_space(4);
        views::text_label(row, "Session timeline", FontId::proportional(11), c.text_secondary);
        views::text_label_owned(row, fmt::format("last 60 s · the client sends PINGREQ only when it has sent nothing for {} s", k.effective),
                         FontId::proportional(11), c.text_muted);
    });
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        row.add_space(4);
        timeline::legend_item(row, {false, timeline::MarkKind::Diamond, timeline::MarkStyle::Muted}, "PINGREQ");
        timeline::legend_item(row, {false, timeline::MarkKind::Bar, timeline::MarkStyle::Good}, "QoS 2");
        timeline::legend_item(row, {false, timeline::MarkKind::Bar, timeline::MarkStyle::AccentSoft}, "QoS 1");
        timeline::legend_item(row, {false, timeline::MarkKind::Bar, timeline::MarkStyle::TextFaint}, "QoS 0");
        timeline::legend_item(row, {false, timeline::MarkKind::Bar, timeline::MarkStyle::Accent}, "client packet");
    });
    // The timeline works in microseconds while the engine's times are in milliseconds. A negative
    // clock is clamped to 0 before the unsigned cast, and the start stays at 0 when fewer than 60
    // s have passed, since the subtraction would wrap around.
    const std::uint64_t end = std::uint64_t(std::max<std::int64_t>(now_ms, 0)) * 1000;
    const std::uint64_t start = end > 60'000'000 ? end - 60'000'000 : 0;
    // labels and events run in parallel: each branch below that adds a label also reaches the push
    // of its event, and the branch that skips a packet adds neither. A new branch must keep this,
    // or the tooltips shift to the wrong marks.
    std::vector<std::string> labels;
    std::vector<timeline::Event> events;
    for (auto it = s.packets.rbegin(); it != s.packets.rend(); ++it) {
        const mqtt_engine::PacketRecord& p = *it;
        // Stopping here relies on the log being in time order. The signed cast keeps the
        // comparison right when now_ms is below 60,000 and the difference is negative.
        if (std::int64_t(p.time_ms) < now_ms - session_timeline_ms) break;
        timeline::Event e;
        e.at = p.time_ms * 1000;
        e.id = p.seq;
        // Types 12 and 13 are PINGREQ and PINGRESP and go to the keep-alive lane (2). They are
        // tested before `outbound`; otherwise a PINGREQ would land in the client lane (0).
        if (p.packet_type == 12) {
            e = {timeline::Mark::instant(timeline::MarkKind::Diamond), e.at, std::nullopt, p.seq, 2, timeline::MarkStyle::Muted};
            labels.emplace_back("PINGREQ");
        } else if (p.packet_type == 13) {
            e = {timeline::Mark::instant(timeline::MarkKind::Circle), e.at, std::nullopt, p.seq, 2, timeline::MarkStyle::Good};
            labels.push_back(p.summary);
        } else if (p.outbound) {
            e = {timeline::Mark::instant(timeline::MarkKind::Bar, 8), e.at, std::nullopt, p.seq, 0, timeline::MarkStyle::Accent};
            labels.push_back(fmt::format("{} · {}", mqtt_core::packet_type_name(p.packet_type), p.summary));
        } else if (p.packet_type == 3) {
            // The bar grows with packet size from 6 up to a cap of 18: 200 bytes give 6 + 5 = 11,
            // and from 480 bytes on the height no longer changes.
            const float height = std::min(6.0f + float(p.bytes.size()) / 40.0f, 18.0f);
            e = {timeline::Mark::instant(timeline::MarkKind::Bar, height), e.at, std::nullopt, p.seq, 1, publish_style(p)};
            labels.push_back(fmt::format("PUBLISH · {} · {} B", p.topic.value_or(""), p.bytes.size()));
        } else {
            // Inbound packets other than PUBLISH and PINGRESP, such as acknowledgements, get no
            // mark.
            continue;
        }
        events.push_back(e);
    }
    // The labels are in place now, so the events can borrow them.
    for (std::size_t i = 0; i < events.size(); ++i) events[i].tooltip = labels[i];
    const std::string keep_alive_text = fmt::format("{} s", k.effective);
    const std::array<timeline::Lane, 3> lanes{
        timeline::Lane{std::nullopt, std::nullopt, "client", "→ broker", false},
        timeline::Lane{std::nullopt, std::nullopt, "broker", "→ client", false},
        timeline::Lane{84.0f, std::nullopt, "keep-alive", keep_alive_text, false},
    };
    std::array<timeline::Tick, 7> ticks;
    // Filled from the right: i = 0 is "now" at index 6 and i = 6 is "-60 s" at index 0, so the
    // ticks run from oldest to newest. A tick that would fall before time 0 is held at 0 instead
    // of wrapping.
    for (int i = 0; i < 7; ++i) {
        const std::uint64_t back = std::uint64_t(i) * 10'000'000;
        ticks[6 - i] = {i == 0 ? std::string("now") : fmt::format("-{} s", i * 10), end >= back ? end - back : 0};
    }
    timeline::Timeline t;
    t.window = {start, end, true, 0};
    t.lanes = lanes;
    t.events = events;
    // The span points into the local array, so the timeline has to be shown before this function
    // returns.
    t.ticks = std::span<const timeline::Tick>(ticks);
    timeline::show(ui, t);
}

}  // namespace

std::optional<mqtt_core::ConnAck> session_connack(const mqtt_engine::ConnState& s) { return s.last_connack; }

std::int64_t days_left(std::int64_t end_ms, std::int64_t now_ms) {
    // With 29 days and an hour left, adding one millisecond less than a day lifts the quotient to
    // 30. An hour past the end gives 0, and exactly one day past makes the span -1, which the
    // negative branch turns into -1 day.
    const std::int64_t span = end_ms - now_ms + 86'399'999;  // floor division, also below zero
    return span >= 0 ? span / 86'400'000 : -((-span + 86'399'999) / 86'400'000);
}

// The recorded CONNECT takes precedence over the profile, so a later profile edit doesn't change
// what this session is said to have requested. Before negotiation the effective value equals the
// requested one, and revised() is false.
KeepAlive keep_alive_of(const mqtt_engine::ConnState& s, const store::Profile& profile) {
    KeepAlive k;
    k.requested = s.last_connect ? s.last_connect->keep_alive : profile.keep_alive_s;
    k.effective = s.negotiated ? s.negotiated->keep_alive_s : k.requested;
    return k;
}

// The order of the array is fixed: show_session pairs each figure with an icon by index.
std::array<Figure, 6> session_figures(const mqtt_engine::ConnState& s, const mqtt_core::ConnAck& connack,
                                      const store::Profile& profile, std::int64_t now_ms) {
    using Tone = Figure::Tone;
    const std::size_t state = s.status.value.index();
    const KeepAlive k = keep_alive_of(s, profile);
    const std::uint16_t limit = receive_maximum(s);
    std::array<Figure, 6> f;
    f[0] = {"State", std::string(state_names[state]),
            fmt::format("CONNACK 0x{:02X} {}", connack.code, mqtt_core::reason_code_name(connack.code, 2, s.mqtt5)),
            state == 1 ? Tone::Good : Tone::Warn};
    const auto since = connected_since(s);
    f[1] = {"Up", up_text(since, now_ms), since ? "since " + views::format_date_time_ms(*since) : "", Tone::Plain};
    f[2] = {"Keep-alive", fmt::format("{} s", k.effective),
            k.revised() ? fmt::format("requested {} s · revised", k.requested) : "as requested", k.revised() ? Tone::Warn : Tone::Plain};
    if (s.round_trips.empty()) {
        f[3] = {"Round trip", "—", "no ping needed yet", Tone::Plain};
    } else {
        // The last entry is the newest round trip, stored as its time and its duration in
        // milliseconds. The check above matters because back() on an empty container is undefined.
        const auto& [at, rtt] = s.round_trips.back();
        f[3] = {"Round trip", fmt::format("{} ms", rtt), fmt::format("PINGRESP {} ago", views::format_duration_ms(now_ms - at)), Tone::Plain};
    }
    f[4] = {"In flight", fmt::format("{} / {}", s.inbound_in_flight, limit), "QoS 1 and 2 to this client",
            s.inbound_in_flight >= limit ? Tone::Warn : Tone::Plain};
    f[5] = {"Inbound", fmt::format("{:.1f}/s", mqtt_engine::topic_rate(s, now_ms)), "PUBLISH · last 30 s", Tone::Plain};
    return f;
}

void show_session(Ui& ui, const views::PageContext& page) {
    // session_connack returns a copy, and this local keeps it alive for the figures and for the
    // notices and table drawn in the scroll area.
    const auto connack = page.session ? session_connack(*page.session) : std::nullopt;
    if (!page.session || !connack) {
        views::connection_banner(ui, page.profile.name, page.profile.url, page.session);
        return;
    }
    const mqtt_engine::ConnState& s = *page.session;
    const auto& c = ui.colours();
    const auto figures = session_figures(s, *connack, page.profile, page.now_ms);
    static constexpr std::array<std::string_view, 6> icons{"\uE37F", "\uE087", "\uE36E", "\uE1E0", "\uE0F7", "\uE042"};
    std::array<tessel_ui::widgets::metrics::Cell, 6> cells;
    for (std::size_t i = 0; i < 6; ++i) {
        const Figure& f = figures[i];
        cells[i].label = f.label;
        cells[i].value = f.value;
        cells[i].note = f.note;
        cells[i].icon = icons[i];
        // A Plain figure leaves the cell's colour unset, so the widget's default applies.
        if (f.tone == Figure::Tone::Good) cells[i].colour = c.good;
        if (f.tone == Figure::Tone::Warn) cells[i].colour = c.warn;
    }
    tessel_ui::widgets::metrics::show(ui, cells);
    const KeepAlive k = keep_alive_of(s, page.profile);
    // The scope lasts until the function returns, so the scroll area and what is drawn in it get
    // ids under this profile.
    const tessel_ui::IdScope scope(page.profile.id);
    tessel_ui::widgets::scroll_area(ui, "mq-session", [&](Ui& body) {
        body.set_spacing({0, 8});
        if (k.revised()) keep_alive_notice(body, k);
        certificate_notices(body, page);
        qos_notice(body, s, *connack);
        session_timeline(body, s, k, page.now_ms);
        negotiation_table(body, page, *connack);
    });
}

}  // namespace mqtt_ui::session
