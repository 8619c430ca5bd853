// The watch-list page's body, top to bottom with no space between its parts: a file that did not
// parse shows why and its text; a parsed one its chips, its items, how it resolved and its text.
#include <opc_ui/views/watch_list/watch_page.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/watch_list/file_section.hpp>
#include <opc_ui/views/watch_list/items_section.hpp>
#include <opc_ui/views/watch_list/resolve_sections.hpp>
#include <opc_ui/views/watch_list/status_chips.hpp>

namespace opc_ui::views::watch {
namespace {

void parse_failure(tessel_ui::Ui& ui, std::string_view error) {
    framed_callout(ui,
                   CalloutSpec{ui.available_width(), CalloutKind::Error, ui.colours().bad,
                               "The file is not a valid watch list.", error, nullptr},
                   false);
}

// The subscription made from the file, else the server the summary was made on, when it is still
// there.
ItemsContext items_context(const ::opc_ui::watch::WatchDoc& doc, const live::Snapshot& snapshot,
                           const ::opc_ui::watch::WatchLinks& links, std::string_view path) {
    if (const auto linked = ::opc_ui::watch::linked_subscription(snapshot, links, path))
        return {linked->conn, linked->sub};
    if (doc.summary) return {snapshot.connection(doc.summary->connection), nullptr};
    return {};
}

}  // namespace

void open_dialog(tessel_ui::Ui& ui, const ::opc_ui::watch::WatchDoc& doc, const live::Snapshot& snapshot,
                 const ::opc_ui::watch::WatchLinks& links, std::string_view path) {
    const ImVec2 spacing = ui.spacing();
    ui.set_spacing({0, 0});
    if (!doc.list) {
        parse_failure(ui, doc.error);
    } else {
        const opc_core::watchlist::WatchList& list = *doc.list;
        status_chips(ui, list, doc.summary);
        items_section(ui, list, items_context(doc, snapshot, links, path));
        if (doc.summary) {
            resolve_section(ui, list, *doc.summary, snapshot.connection(doc.summary->connection));
            unresolved_section(ui, *doc.summary);
        }
    }
    file_section(ui, path, doc.text);
    ui.set_spacing(spacing);
}

}  // namespace opc_ui::views::watch
