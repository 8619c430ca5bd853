// The answers a plug-in gets for every operation it does not offer itself. The plug-in is a strict
// mock: a default that called one of the required operations by mistake would fail the test.
#include <halvex_testing/mock_protocol.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using halvex_test::CtxFixture;
using halvex_test::MockProtocol;
using halvex_test::no_drawing;
using testing::_;
using testing::Eq;
using testing::Ref;
using testing::StrictMock;

// Only the id and the connection are set; every other field keeps its default. That is enough
// here, since the calls given this tag are expected to answer empty or refuse.
project::ProjectTag some_tag() {
    project::ProjectTag tag;
    tag.id = "t1";
    tag.connection = "bench";
    return tag;
}

TEST(ProtocolDefaults, FilteredExplorerRowsDrawTheUnfilteredRows) {
    StrictMock<MockProtocol> plugin;
    CtxFixture f;
    tessel_ui::Ui& ui = no_drawing();
    // The filter text "pump" has nowhere to go in the plain call, so it is dropped. Ref compares
    // addresses: the default must pass on the very same context and Ui, not copies or others.
    EXPECT_CALL(plugin, explorer_rows(Ref(f.ctx), Eq("bench"), Ref(ui)));
    plugin.explorer_rows_filtered(f.ctx, "bench", "pump", ui);
}

TEST(ProtocolDefaults, NewConnectionInASiteOpensTheDialogForANewConnection) {
    StrictMock<MockProtocol> plugin;
    CtxFixture f;
    // The site "cold" does not reach the dialog either. The nullopt stands for no existing
    // connection, which is what makes the dialog one for a new connection.
    EXPECT_CALL(plugin, open_connection(Ref(f.ctx), Eq(std::nullopt)));
    plugin.open_in_site(f.ctx, "cold");
}

TEST(ProtocolDefaults, OptionalQueriesAnswerEmpty) {
    StrictMock<MockProtocol> plugin;
    EXPECT_FALSE(plugin.connection_matches("bench", "pump"));          // 8
    EXPECT_FALSE(plugin.has_connection("bench"));                      // 9
    EXPECT_FALSE(plugin.is_connected("bench"));                        // 23
    EXPECT_TRUE(plugin.section_actions(SideSection::Browse, "bench").empty());           // 25
    // Asked once with a connection and once without, so the empty answer does not depend on having
    // one.
    EXPECT_TRUE(plugin.section_actions(SideSection::Project, std::nullopt).empty());      // 25
    EXPECT_TRUE(plugin.export_connections().empty());                  // 32
    EXPECT_FALSE(plugin.simulator_action());                           // 35
    EXPECT_TRUE(plugin.address_candidates("bench").empty());           // 43
    EXPECT_FALSE(plugin.describe_address(some_tag()));                 // 45
    EXPECT_FALSE(plugin.address_action());                             // 47
}

TEST(ProtocolDefaults, RefusalsCarryTheFixedTexts) {
    StrictMock<MockProtocol> plugin;
    CtxFixture f;
    auto moved = plugin.move_connection(f.ctx, "bench", "cold");  // 31
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "this protocol cannot move its connections");
    // The text is well-formed JSON, so the error is the protocol's refusal and not a parse
    // failure.
    auto preview = plugin.check_import(R"({"name":"x"})");  // 33
    ASSERT_FALSE(preview);
    EXPECT_EQ(preview.error(), "this protocol cannot import connections");
    auto imported = plugin.import_connection(f.ctx, R"({"name":"x"})", ImportOptions{});  // 34
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "this protocol cannot import connections");
    auto parsed = plugin.parse_address(f.ctx, "conn-1", "40001");  // 44
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "addresses of this protocol cannot be typed");
    auto written = plugin.write_tag(f.ctx, some_tag(), halvex::TagValue{std::int64_t(1)});  // 46
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "this protocol cannot write a tag");
    // A refusal must not leave a request behind in the context after telling the caller that
    // nothing was done.
    EXPECT_TRUE(f.requests.empty());
}

// tab_closed, check_gateway_pairs and shutdown get no context, so for them the strict mock is the
// only check: a call passed on to a mocked operation fails the test.
TEST(ProtocolDefaults, NoticesAndPanelsDoNothing) {
    StrictMock<MockProtocol> plugin;
    CtxFixture f;
    plugin.tab_closed(halvex::TabKey::with_target("device", "bench"));  // 14
    plugin.browse_panel(f.ctx, "bench", no_drawing());                     // 24
    plugin.certificates_section(f.ctx, no_drawing());                      // 27
    plugin.check_gateway_pairs({});                                        // 48
    plugin.shutdown();                                                     // 49
    EXPECT_TRUE(f.requests.empty());
}

}  // namespace
