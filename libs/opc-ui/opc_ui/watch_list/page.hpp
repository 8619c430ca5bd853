// A watch-list tab: the header strip with the file's path and its buttons (subscribe on the server
// a file would be opened on, open the items of the subscription made from it), and below it, in a
// scroll area, the page body: whether the file parsed, how its items fare on the server and live,
// how its namespaces map, which items did not resolve, and the file's text.
//
// The page draws a loaded watch list as a document, and looks up two things for it: the
// subscription made from the file and the server that opening it would subscribe on.
//
// The parts the page's sections are made of: the chips at its top (the file parsed, how many of its
// nodes resolve on the server it was opened on, whether it was made on another server, or that it
// was never opened on one) and the 26 px rows of its lists, as wide as the page, each with a 1 px
// rule along its bottom edge and texts centred vertically in them.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/watch_list/recent.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_engine/ids.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::watch_list {

// A view into what the plug-in keeps of one list (its recent lists and their resolution
// summaries), valid while those are not changed: the page draws it within one frame.
struct WatchDoc {
    std::string_view path;
    std::string_view text;  // the file as read from or written to disk
    const opc_core::watchlist::WatchList* list = nullptr;  // null when the text did not parse
    std::string_view error;                                // why it did not
    const Resolution* summary = nullptr;                   // how it fared when opened or saved
};

using Summaries = std::map<std::string, Resolution>;
using WatchLinks = std::map<std::pair<std::string, opc_engine::SubId>, std::string>;

// The document of the list loaded from `path`; none when that list is not loaded.
std::optional<WatchDoc> find_watch_doc(const RecentWatchLists& lists, const Summaries& summaries,
                                       std::string_view path);

struct LinkedSubscription {
    const live::ConnSnapshot* conn = nullptr;
    const items::SubscriptionRow* sub = nullptr;
};

// The first data subscription tied to the file at `path`, over the rows in snapshot order and
// their subscriptions in order; none when no subscription is.
std::optional<LinkedSubscription> linked_subscription(const live::Snapshot& snapshot, const WatchLinks& links,
                                                      std::string_view path);

// Where opening a watch list subscribes: the active view's connection when its session is up,
// else the first connection with a session; null when no session is up.
const live::ConnSnapshot* watch_target(const live::Snapshot& snapshot, const state::ViewKey* active);

inline constexpr float list_row_height = 26;

// Allocates the next row and draws its bottom rule in the divider colour.
tessel_ui::Rect list_row(tessel_ui::Ui& ui);

// Paints the laid-out text with its left edge at x, centred vertically in the row.
void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row);

// Lays out one line of text at its natural size.
tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour);

struct Chip {
    std::string_view glyph;
    tessel_ui::Colour colour;
    std::string text;
};

// The chips, left to right, for the parsed list and its summary (null: never opened on a server).
std::vector<Chip> chips_of(const opc_core::watchlist::WatchList& list, const ::opc_ui::watch_list::Resolution* summary,
                           const tessel_ui::theme::Colours& palette);

// The row of chips in a frame with margins of 12 at the sides and 8 above and below.
void status_chips(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                  const ::opc_ui::watch_list::Resolution* summary);

inline constexpr float header_height = 38;

// What the page reads besides its document. Pointers are never null, but `target`.
struct WatchPageContext {
    const live::Snapshot* snapshot = nullptr;
    const ::opc_ui::watch_list::WatchLinks* links = nullptr;
    const live::ConnSnapshot* target = nullptr;  // where Subscribe would open the file; null: no session
    std::vector<action::UiAction>* queue = nullptr;
};

// "Subscribe on {target}", or "Subscribe" without a target.
std::string subscribe_label(const live::ConnSnapshot* target);

// The body: it only draws.
void open_dialog(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const live::Snapshot& snapshot,
                 const ::opc_ui::watch_list::WatchLinks& links, std::string_view path);

// The header strip; its buttons queue `OpenWatchList` and `OpenView`.
void watch_header(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context);

// The header, then the body in a vertical scroll area of its own.
void watch_page(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context);

}  // namespace opc_ui::watch_list
