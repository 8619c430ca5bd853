// The trace inspector: the selected message of the trace list explained, how it pairs with its
// request or response, its time, channel and size, the notes on what was altered or cut, every
// decoded field and its bytes. The list prepares what it shows and handles what it answers.
#pragma once

#include <opc_ui/trace/inspector_answers.hpp>
#include <opc_ui/trace/message_facts.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>

namespace opc_ui::trace {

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
