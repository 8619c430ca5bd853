// The demo's page for any of its tabs: a placeholder that names the view, its connection and the
// plug-in that would draw the real page.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>

namespace halvex::demo {

struct TabPage {
    Glyph icon;
    std::string title;  // "Server · Treatment SCADA"
    std::string text;   // "Demo protocol: this OPC UA view comes with crates/opc-ui."
};

// `title` is the tab's own title, if the demo knows one; `connection` the tab's connection, if the
// demo has it.
TabPage tab_page(ProtocolKind kind, const TabKey& tab, const std::optional<TabTitle>& title,
                 const fixture::DemoConnection* connection);

void show_tab_page(tessel_ui::Ui& ui, const TabPage& page);

}  // namespace halvex::demo
