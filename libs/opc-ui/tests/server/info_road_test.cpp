// The server page of a session on the bench simulator, drawn as the application draws its tab:
// once the Server nodes are read, the information panel shows the server's BuildInfo, the facts
// the engine recorded of the session and the namespace table as the server listed it.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/server/page.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

namespace nodes = opc_ui::nodes;

TEST(ServerInfoRoad, TheServerPageOfABenchSessionShowsItsBuildAndNamespaces) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    const halvex::TabKey tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey{opc_ui::state::ViewKey::Server{"uasim"}});
    const auto draw = [&] { run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->show_tab(run.host.ctx, tab, ui); }); };
    const auto facts = [&]() -> const opc_ui::server::ServerNodesFacts* {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return conn ? std::get_if<opc_ui::server::ServerNodesFacts>(&opc_ui::server::server_nodes_of(*conn)) : nullptr;
    };
    ASSERT_TRUE(run.frames_until([&] {
        draw();
        return facts() != nullptr;
    })) << "the page asked for the Server nodes and they came";
    draw();

    const opc_ui::server::ServerNodesFacts& read = *facts();
    ASSERT_TRUE(read.product_name && !read.product_name->empty());
    const auto* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
    ASSERT_TRUE(conn->namespaces && conn->namespaces->size() >= 2);

    // Line by line: the two columns' rows share lines, the sections' texts do not run into each other.
    std::string screen;
    for (const auto& line : run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800})))
        screen += opc_ui_test::squeezed(line) + "\n";
    const auto shows = [&](const std::string& text) { return screen.find(text) != std::string::npos; };
    EXPECT_TRUE(shows("ProductName" + opc_ui_test::squeezed(*read.product_name))) << screen;
    EXPECT_TRUE(shows("NamespaceArray")) << screen;
    EXPECT_TRUE(shows("nsnamespaceURInodesbrowsedusedby")) << screen;
    EXPECT_TRUE(shows("0http://opcfoundation.org/UA/")) << screen;
    EXPECT_TRUE(shows("1" + opc_ui_test::squeezed(conn->namespaces->at(1)))) << screen;
    EXPECT_TRUE(shows("server-localnodes")) << screen;
    EXPECT_TRUE(shows("PolicySecurityPolicy#" + conn->policy)) << screen;
    EXPECT_FALSE(shows("SessionId-")) << "the engine recorded the session's id: " << screen;
    EXPECT_FALSE(shows("SecureChannelId-")) << screen;
    run.plugin->shutdown();
}

}  // namespace
