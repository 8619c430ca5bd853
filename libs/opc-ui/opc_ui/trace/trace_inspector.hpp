// The trace inspector: the selected message of the trace list explained, how it pairs with its
// request or response, its time, channel and size, the notes on what was altered or cut, every
// decoded field and its bytes. The list prepares what it shows and handles what it answers.
//
// What the trace list does with the trace inspector's answers once the panel is drawn: a clicked
// field highlights its bytes, the partner badge selects the paired message, and the message's
// bytes are copied or opened in the decoder as hex text.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trace/message_facts.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace opc_ui::trace {

struct InspectorAnswers {
    std::optional<std::size_t> clicked_field;  // index into the decode cache's fields
    bool partner_clicked = false;
    bool copy_hex = false;
    bool open_in_decoder = false;
};

// Applies the answers to the view of the selected message, queueing the copy ("Hex") and the
// decoder request with the message bytes as "0A 1B FF" text, the session's token masked.
void apply_inspector_answers(TraceStore& store, TraceViewState& view, const InspectorAnswers& answers,
                             std::vector<action::UiAction>& actions);

struct TraceInspector {
    const MessageFacts& facts;
    const DecodedMessage& decoded;
    std::optional<std::size_t> selected_field;
    tessel_ui::Id salt;  // of the message
};

// The fields list's height: 24 px a field and 30 px of header, within 78..252 px.
float fields_height(std::size_t fields);
// The hex view's height: 20 px a line of 16 bytes and 8 px, at most 212 px.
float hex_height(std::size_t bytes);

// Draws the body; a click on a field, on the partner badge or on "Copy hex" is answered.
void show(tessel_ui::Ui& ui, const TraceInspector& in, InspectorAnswers& answers);
// Draws the foot; a click on "Open in Decoder ›" is answered.
void foot(tessel_ui::Ui& ui, InspectorAnswers& answers);

}  // namespace opc_ui::trace
