// Summaries of messages a real peer sent: node-opcua's Publish responses and ActivateSession request.
#include <opc_engine_testing/node_opcua_chunks.hpp>

#include <opc_ui/trace/message_summary.hpp>

#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::trace::MessageSummary;
using opc_ui::trace::message_summary;

// The captures are stored as hex text, so each row runs the hex parser as well as the summary. The
// last row shows that a message with no text to give still fills other members.
TEST(CapturedSummary, NodeOpcuaMessages) {
    struct Case {
        const char* hex;
        bool is_request;
        MessageSummary expected;
    };
    const Case cases[] = {
        {node_opcua_chunks::publish_with_data, false,
         {"sub 340884 · seq 1 · 1 value", {340884}, std::nullopt, 6, 0, 1, false, false}},
        {node_opcua_chunks::publish_keep_alive, false,
         {"sub 340884 · keep-alive · next seq 2", {340884}, std::nullopt, 8, 0, 2, false, true}},
        {node_opcua_chunks::activate_session, true, {"", {}, std::nullopt, 4, std::nullopt, std::nullopt, false, false}},
    };
    for (const Case& c : cases) {
        const MessageSummary s = message_summary(hvx_core::hex::parse_pasted(c.hex), c.is_request);
        // The text is compared by itself first, so that a wrong wording is reported as two
        // strings; the comparison of whole values then covers the remaining members.
        EXPECT_EQ(s.text, c.expected.text);
        EXPECT_EQ(s, c.expected) << c.expected.text;
    }
}

}  // namespace
