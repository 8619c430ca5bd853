// The row under the call view's cards: why the call would fail or what it will ask first, and the
// "Call {}" button.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::call {

// "The method is not executable on this server.", else "UserExecutable is false for {login}: the
// server would refuse the call.", else on a live plant "{name} is a live plant: the call asks for
// the method name first."; otherwise empty.
std::string call_note(const operations::MethodComplete& facts, const live::ConnSnapshot& conn);

// The note (11 px, muted) and the button, 10 px apart; the button in the danger kind on a live
// plant. Recorded as "call-note" and "call-button". Whether the button was clicked.
bool call_bar(tessel_ui::Ui& ui, const operations::MethodComplete& facts, const live::ConnSnapshot& conn,
              std::string_view method_label, bool enabled);

}  // namespace opc_ui::call
