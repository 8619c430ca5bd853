/*
 * Draws the negotiation table for the current session and then the cards under it. It gathers a
 * NegotiationInput from the session state and the profile, has negotiation_rows do the deciding,
 * and copies each row into the widget's own row type. The caller must make sure that page.session
 * is set, as show_session does, because it is dereferenced without a check.
 */
#include <mqtt_ui/session/negotiation_table.hpp>

#include <mqtt_ui/session/negotiation.hpp>

#include <tessel_ui/widgets/granted.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace mqtt_ui::session {

void negotiation_table(tessel_ui::Ui& ui, const views::PageContext& page, const mqtt_core::ConnAck& connack) {
    namespace granted = tessel_ui::widgets::granted;
    const mqtt_engine::ConnState& s = *page.session;
    // The pointers borrow from the session and from the caller's connack and are used only during
    // the negotiation_rows call. Without negotiated values the broker's alias maximum counts as 0.
    const NegotiationInput in{s.mqtt5,
                              s.last_connect ? &*s.last_connect : nullptr,
                              &connack,
                              s.negotiated ? s.negotiated->topic_alias_maximum : std::uint16_t(0),
                              s.aliases_in_use,
                              page.profile.send_topic_aliases};
    const std::vector<NegotiationRow> rows = negotiation_rows(in);
    std::vector<granted::GrantedRow> shown;
    shown.reserve(rows.size());
    for (const NegotiationRow& r : rows) {
        granted::GrantedRow g;
        g.name = r.label;
        if (r.client) g.requested = *r.client;
        if (r.broker) g.granted = *r.broker;
        g.in_effect = r.in_effect;
        g.note = r.note;
        // The mark is cast straight to the widget's status, so the numbers 1 to 5 that
        // negotiation.cpp assigns must keep matching GrantStatus.
        g.status = static_cast<granted::GrantStatus>(r.mark);
        shown.push_back(g);
    }
    tessel_ui::widgets::section_header(ui, "CONNECT → CONNACK", "what this client asked, what the broker granted, what is in effect",
                                       false);
    // The profile's id is part of the table's id, which keeps the tables of different connections
    // apart.
    granted::TableForm form{tessel_ui::Id::global("mq-neg").with(page.profile.id),
                            {granted::TableHeader{"property", std::nullopt}, granted::TableHeader{"CONNECT", "this client"},
                             granted::TableHeader{"CONNACK", "broker"}, granted::TableHeader{"in effect", std::nullopt},
                             granted::TableHeader{"note", std::nullopt}}};
    granted::show(ui, granted::GrantedTable{shown, std::nullopt, form});
    session_cards(ui, page);
}

}  // namespace mqtt_ui::session
