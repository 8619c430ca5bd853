/*
 * Builds a tab's location path from its connection's palette and its own title, first marking each
 * crumb as a parent and then clearing that mark on the last.
 */
#include <halvex/demo/views/crumbs.hpp>

namespace halvex::demo {
namespace {

Crumb crumb(std::string label, Glyph icon, std::uint8_t flag) { return Crumb{std::move(label), icon, true, flag != 0}; }

// The server and bus pages stand for the connection itself: its own entries are their path.
bool is_connection_page(const TabKey& tab) { return (tab.kind == "server" || tab.kind == "bus") && !tab.item; }

}  // namespace

std::vector<Crumb> breadcrumbs(const TabKey& tab, const std::optional<TabTitle>& title,
                               const fixture::DemoConnection* connection) {
    std::vector<Crumb> out;
    if (connection) {
        for (const auto& entry : connection->palette) out.push_back(crumb(entry.label, entry.icon, entry.flag));
        // A "bus" tab without an item stops at the palette entries, while a device tab with item 3
        // adds "unit 3".
        if (title && !is_connection_page(tab)) {
            if (tab.kind == "device" && tab.item)
                out.push_back(crumb("unit " + *tab.item, title->icon, 1));
            else
                out.push_back(crumb(title->title, title->icon, 0));
        }
    } else if (title) {
        out.push_back(crumb(title->title, title->icon, 1));
    }
    // With neither connection nor title the path is empty, and back() must not be called.
    if (!out.empty()) out.back().is_parent = false;
    return out;
}

}  // namespace halvex::demo
