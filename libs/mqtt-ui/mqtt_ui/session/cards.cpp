// The session page's four cards: what keeps the session alive, the will the profile registers, how
// the stream is secured and who the client says it is. Secrets stay out: the identity card says that
// a password went out, never the password nor its length.
#include <mqtt_ui/session/negotiation_table.hpp>

#include <mqtt_ui/plugin/session_config.hpp>
#include <mqtt_ui/views/utilities.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/session/page.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace mqtt_ui::session {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr FontId value_font = FontId::monospace(12);

TextJob value(std::string_view text, Colour colour) { return TextJob::simple(text, value_font, colour); }
// Appends in place and returns the same job, so calls can be nested inside field_row. It takes a
// non-const reference, which a temporary cannot bind to; that is why callers first put the job in
// a local.
TextJob& then(TextJob& job, std::string_view text, Colour colour) {
    job.append(text, 0, tessel_ui::TextFormat::simple(value_font, colour));
    return job;
}

void note(Ui& ui, std::string_view glyph, std::string_view text) {
    views::icon_note(ui, glyph, TextJob::simple(text, FontId::proportional(12), ui.colours().text_secondary), false);
}

// Shows the latest round trips of the session, one row each: the clock time as the label, then the
// round trip in milliseconds and how long ago it was.
void keep_alive_card(Ui& ui, const views::PageContext& page) {
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "Keep-alive", "PINGREQ → PINGRESP", true);
    const auto& samples = page.session->round_trips;
    if (samples.empty()) {
        note(ui, "\uE0F9", "No PINGREQ yet: the client sent something often enough to keep the session alive.");
        return;
    }
    std::size_t shown = 0;
    // Walks from the back of the list and stops after six: with ten samples it shows the tenth
    // down to the fifth.
    for (auto it = samples.rbegin(); it != samples.rend() && shown < 6; ++it, ++shown) {
        TextJob job = value(fmt::format("{} ms", it->second), c.text);
        views::field_row(ui, views::format_clock_ms(it->first), then(job, " · " + views::format_duration_ms(page.now_ms - it->first) + " ago", c.text_muted), 96);
    }
}

// Reads the will from the profile, not from the session, so it shows what is configured there.
void will_card(Ui& ui, const views::PageContext& page) {
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "Last will", "published by the broker if the session ends without DISCONNECT", true);
    const auto& will = page.profile.will;
    if (!will) {
        note(ui, "\uE0F9", page.profile.sim ? "No will registered. The simulated edge node registered its own: NDEATH with its bdSeq."
                                            : "No will registered.");
        return;
    }
    views::field_row(ui, "Topic", value(will->topic, c.text), 132);
    views::field_row(ui, "Payload", value(will->payload, c.code_string), 132);
    views::field_row(ui, "QoS · retain", value(fmt::format("{} · RETAIN {}", will->qos, will->retain ? 1 : 0), c.text), 132);
    // Tests whether a delay is set, not whether it is above zero: a delay of 0 still gets its row,
    // reading "0 s". The expiry below works the same way.
    if (will->delay_s) {
        TextJob job = value(fmt::format("{} s", *will->delay_s), c.text);
        views::field_row(ui, "Will Delay Interval", then(job, " · a quick reconnect cancels it", c.text_muted), 132);
    }
    if (will->expiry_s) views::field_row(ui, "Message Expiry", value(fmt::format("{} s", *will->expiry_s), c.text), 132);
}

// Without TLS details the card is a single note and ends early, so the client certificate row
// appears only on a TLS session.
void tls_card(Ui& ui, const views::PageContext& page) {
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "TLS", std::nullopt, true);
    const auto& tls = page.session->tls_info;
    if (!tls) {
        // The port comes from the profile's URL; one that does not parse shows as port 0.
        const auto address = plugin::parse_broker_url(page.profile.url);
        note(ui, "\uE10C", fmt::format("Plain TCP on port {}: anyone on this network reads the packets. Fine for the bench, never for a plant.",
                                       address ? address->port : 0));
        return;
    }
    TextJob version = value(tls->version, c.text);
    if (tls->alpn) then(version, " · ALPN " + *tls->alpn, c.text_muted);
    views::field_row(ui, "Version", version, 120);
    views::field_row(ui, "Cipher", value(tls->cipher_suite, c.text), 120);
    // The server certificate, its end date and the check result need a certificate to speak of;
    // with an empty list all three rows are left out.
    if (!tls->certificates.empty()) {
        const auto& leaf = tls->certificates.front();
        // The list starts with the server's own certificate, and the one after it is taken as its
        // issuer. When the server sent only one, the name comes from that certificate's issuer
        // field.
        const std::string& issuer = tls->certificates.size() > 1 ? tls->certificates[1].subject : leaf.issuer;
        TextJob server = value(views::common_name(leaf.subject), c.text);
        views::field_row(ui, "Server certificate", then(server, " · " + views::common_name(issuer), c.text_muted), 120);
        const std::int64_t days = days_left(leaf.not_after_ms, page.now_ms);
        // The warning colour starts at 29 days left; 30 days is still plain. The client
        // certificate below switches at the same point, written there as days < 30, so change the
        // two together.
        TextJob valid = value(views::format_date_ms(leaf.not_after_ms), days > 29 ? c.text : c.warn);
        views::field_row(ui, "Valid to", then(valid, fmt::format(" · {} days", days), c.text_muted), 120);
        views::field_row(ui, "Check", tls->verify_off ? value("not verified: verification is off", c.bad) : value("✓ verified, matches the host", c.good),
                  120);
    }
    if (page.certificates.empty()) {
        views::field_row(ui, "Client certificate", value("none: the broker checks user name and password", c.text_muted), 120);
    } else {
        const auto& cert = page.certificates.front();
        const std::int64_t days = days_left(cert.not_after_ms, page.now_ms);
        views::field_row(ui, "Client certificate",
                  value(fmt::format("{} · to {} · {} days", views::common_name(cert.subject), views::format_date_ms(cert.not_after_ms), days),
                        days < 30 ? c.warn : c.text),
                  120);
    }
}

// Mixes two sources: the method, the certificate and the endpoint come from the profile, while the
// password row and the negotiated client id come from the session.
void identity_card(Ui& ui, const views::PageContext& page) {
    const auto& c = ui.colours();
    const store::Profile& profile = page.profile;
    const mqtt_engine::ConnState& s = *page.session;
    tessel_ui::widgets::section_header(ui, "Identity", std::nullopt, true);
    // Stays empty when no client certificate is loaded; the Certificate row further down is then
    // skipped.
    const std::string subject = page.certificates.empty() ? std::string() : views::common_name(page.certificates.front().subject);
    // The visit has to handle each alternative of the identity, so adding a new kind stops the
    // build here until it has a text. The first branch wraps its literal in std::string because
    // all branches must return the same type.
    const std::string method = std::visit(hvx_core::overloaded{
                                              [](const store::Anonymous&) { return std::string("Anonymous"); },
                                              [](const store::Username& u) { return "User " + u.user; },
                                              [&](const store::Certificate&) { return "Client certificate " + subject; },
                                          },
                                          profile.identity);
    views::field_row(ui, "Method", value(method, c.text), 96);
    // Asks the last CONNECT and not the profile, so the row stands for a password that was part of
    // that packet.
    if (s.last_connect && s.last_connect->password) {
        // Its length would narrow a guess down; that it went out is all the card needs to say.
        TextJob job = value("sent", c.text);
        views::field_row(ui, "Password", then(job, " · kept in this session's memory, never in the project", c.text_muted), 96);
    }
    if (const auto* cert = std::get_if<store::Certificate>(&profile.identity); cert && !page.certificates.empty()) {
        TextJob job = value(subject, c.text);
        views::field_row(ui, "Certificate", then(job, " · " + cert->cert, c.text_muted), 96);
    }
    // The negotiated id goes first, because in MQTT 5 the broker may assign one when the client
    // sends none. Before the negotiation the profile's own id is shown.
    views::field_row(ui, "Client id", value(s.negotiated ? s.negotiated->client_id : profile.client_id, c.text), 96);
    TextJob endpoint = value(profile.url, c.text);
    if (profile.sim_addr) {
        std::string_view actual = s.url;
        if (actual.starts_with("mqtts://")) actual.remove_prefix(8);
        else if (actual.starts_with("mqtt://")) actual.remove_prefix(7);
        then(endpoint, fmt::format(" · simulated on {}", actual), c.text_muted);
    }
    views::field_row(ui, "Endpoint", endpoint, 96);
}

// A card in its own frame at `rect`'s left, top and width; returns the height it took.
float card(Ui& ui, const Rect& rect, const std::function<void(Ui&)>& body) {
    // Starts at the top edge and is set inside the nested child once the body has drawn, because
    // the height is not known before that.
    float bottom = rect.min.y;
    ui.child(rect, [&](Ui& inner) {
        inner.set_spacing({0, 2});
        const Rect at = inner.max_rect();
        inner.child(Rect{{at.min.x + 12, at.min.y + 10}, {at.max.x - 12, at.max.y}}, [&](Ui& content) {
            content.set_spacing({0, 2});
            body(content);
            // Adds the same 10 below the content that the inner rectangle leaves above it.
            bottom = content.min_rect().max.y + 10;
        });
    });
    const auto& c = ui.colours();
    // Drawn last because the frame needs the final bottom edge; the rectangle passed in is far
    // taller than the card.
    ui.painter().rect_stroke(Rect{rect.min, {rect.max.x, bottom}}, 6, tessel_ui::Stroke{1, c.border});
    return bottom - rect.min.y;
}

}  // namespace

// Lays the cards out in two columns when there is more than 700 of width, otherwise in one. Each
// card reports its height, and the cursor is moved on by that amount.
void session_cards(Ui& ui, const views::PageContext& page) {
    using Card = void (*)(Ui&, const views::PageContext&);
    // The order also decides the pairs in the wide layout: identity beside TLS, the will beside
    // keep-alive. The wide loop takes two at a time and reads i + 1, so the count has to stay
    // even.
    constexpr std::array<Card, 4> order{identity_card, tls_card, will_card, keep_alive_card};
    const float left = ui.max_rect().min.x + 12, right = ui.max_rect().max.x - 12;
    const float width = right - left;
    const float tall = 4000;  // room for any card; only what it draws counts
    ui.add_space(12);
    if (width > 700) {
        // The 24 is the gap between the columns: a width of 824 gives two cards of 400, the second
        // starting 424 from the left and ending at the right edge.
        const float w = std::max((width - 24) / 2, 280.0f);
        for (std::size_t i = 0; i < order.size(); i += 2) {
            // Read once for both cards, so they start at the same height.
            const float top = ui.cursor().y;
            const float a = card(ui, Rect{{left, top}, {left + w, top + tall}}, [&](Ui& u) { order[i](u, page); });
            const float b = card(ui, Rect{{left + w + 24, top}, {left + 2 * w + 24, top + tall}}, [&](Ui& u) { order[i + 1](u, page); });
            // Moves on by the taller card, so the next pair clears both: heights of 180 and 240
            // advance by 240.
            ui.advance({width, std::max(a, b)});
            ui.add_space(12);
        }
        return;
    }
    for (const Card c : order) {
        const float top = ui.cursor().y;
        // The card is drawn while the argument is evaluated, so its measured height is what the
        // cursor advances by.
        ui.advance({width, card(ui, Rect{{left, top}, {right, top + tall}}, [&](Ui& u) { c(u, page); })});
        ui.add_space(12);
    }
}

}  // namespace mqtt_ui::session
