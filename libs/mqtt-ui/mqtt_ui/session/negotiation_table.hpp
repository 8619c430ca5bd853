// The session page's CONNECT → CONNACK table and, under it, the keep-alive, last will, TLS and
// identity cards.
#pragma once

#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_core/packet.hpp>

#include <tessel_ui/ui.hpp>

namespace mqtt_ui::session {

void negotiation_table(tessel_ui::Ui& ui, const views::PageContext& page, const mqtt_core::ConnAck& connack);

// The four cards, laid out two by two when the page is wider than 700, else one under the other.
void session_cards(tessel_ui::Ui& ui, const views::PageContext& page);

}  // namespace mqtt_ui::session
