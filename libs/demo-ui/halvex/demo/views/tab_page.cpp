/*
 * Composes the placeholder's icon, title and text in tab_page, apart from drawing, which
 * show_tab_page hands to the empty-state widget.
 */
#include <halvex/demo/views/tab_page.hpp>

#include <halvex/demo/views/plugin_path.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::demo {

TabPage tab_page(ProtocolKind kind, const TabKey& tab, const std::optional<TabTitle>& title,
                 const fixture::DemoConnection* connection) {
    TabPage page;
    page.icon = title ? title->icon : tessel_ui::icons::circle;
    // Without a known title the tab's kind stands in. The label only views a string of the
    // caller's, and is used only when there is a connection; otherwise the title is "Workspace".
    const std::string_view label = title ? std::string_view(title->title) : std::string_view(tab.kind);
    page.title = connection ? fmt::format("{} \u00b7 {}", label, connection->name) : std::string("Workspace");
    page.text = fmt::format("Demo protocol: this {} view comes with {}.", protocol_name(kind), plugin_path(kind));
    return page;
}

void show_tab_page(tessel_ui::Ui& ui, const TabPage& page) {
    tessel_ui::widgets::empty_state(ui, page.icon, page.title, page.text);
}

}  // namespace halvex::demo
