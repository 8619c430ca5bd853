// The demo's command handler, which every notice action, menu item and palette entry of the demo ends
// in: it deletes a canned connection for the rest of the run, tells a recording's figures, says that
// a refused connection is still refused, and answers everything else with the toast that names the
// part of the program that would carry it out.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/plugin_ctx.hpp>

#include <string_view>
#include <vector>

namespace halvex::demo {

// "delete:", "recording:", "retry:" and "review:" followed by an id; any other text is looked up
// among the kind's actions for its title.
void run_demo_command(ProtocolKind kind, std::vector<fixture::DemoConnection>& connections, PluginCtx& ctx,
                      std::string_view command);

// Appends the toast that says `title` needs the real plug-in of the kind.
void not_in_build(ProtocolKind kind, std::vector<PluginRequest>& requests, std::string_view title);

// "Demo protocol: the real one comes with " and the real plug-in's module.
std::string not_in_build_text(ProtocolKind kind);

}  // namespace halvex::demo
