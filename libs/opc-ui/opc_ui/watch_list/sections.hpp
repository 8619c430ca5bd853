// The sections of a watch-list page, each under its header.
//
// The file section, the page's last part: the file as it lies on disk, one monospace line per line
// of its text, coloured the way an editor colours YAML (keys, strings, numbers, punctuation and
// comments), under a header naming the file.
//
// The Items section: one row per item of the file, its label at the left, its identifier beside a
// label of its own, and at the right its live value when a subscription was made from the file, or
// "not resolved" when the server cannot place it.
//
// The Resolve and Not resolved sections: how each namespace the file declares maps onto the server
// it was resolved on today, and the items that did not resolve, with why.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/items/grid.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::watch_list {

enum class YamlTone : std::uint8_t { Plain, Comment, Punctuation, Key, String, Number };

struct YamlSpan {
    std::string_view text;
    YamlTone tone = YamlTone::Plain;
    friend bool operator==(const YamlSpan&, const YamlSpan&) = default;
};

// The lines of a text: each ends at "\n", and a "\r" before it is dropped.
std::vector<std::string_view> file_lines(std::string_view text);

// One line cut into coloured pieces: the leading blanks, then a comment, or a list dash, a key, its
// colon and its value (a number when it starts with a digit, punctuation when it starts with "{",
// else a string), or a key alone ending in ":".
std::vector<YamlSpan> yaml_line_spans(std::string_view line);

// The whole text as one monospace 12 px job, its pieces in the palette's code colours.
tessel_ui::TextJob file_text_job(std::string_view text, const tessel_ui::theme::Colours& colours);

// The header's title: the path's last part when that is a normal name, else the path itself.
std::string file_title(std::string_view path);

// The header (the file's name, "the file on disk") and the coloured text in a frame with margins
// of 12 at the sides and 8 above and below, not wrapped.
void file_section(tessel_ui::Ui& ui, std::string_view path, std::string_view text);

// Longer lists show this many rows and leave the rest to the file's text below.
inline constexpr std::size_t shown_items_limit = 200;

struct ItemLine {
    std::string label;       // the item's label, else its identifier
    std::string identifier;  // shown in the middle: only when the item has a label of its own
    std::optional<items::ValueCell> end;  // the value (and unit), or "not resolved"; none: nothing
};

// Where the items stand: the server they are resolved against and the subscription made from
// the file (either may be missing).
struct ItemsContext {
    const live::ConnSnapshot* server = nullptr;
    const items::SubscriptionRow* linked = nullptr;
};

// The first `shown_items_limit` items' rows, in file order.
std::vector<ItemLine> item_lines(const opc_core::watchlist::WatchList& list, const ItemsContext& context,
                                 const tessel_ui::theme::Colours& palette);

// "live from {subscription} · {server}", or the hint that Subscribe shows the values.
std::string items_note(const ItemsContext& context);

// The header "Items · {n}" and the rows; nothing for a list without items.
void items_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list, const ItemsContext& context);

struct NamespaceLine {
    std::string alias;
    std::string uri;
    std::optional<std::size_t> index;  // in the server's namespace array; none when it is not there
    std::size_t items = 0;             // the file's items written with this alias
};

// One line per declared namespace, in file order, against `server` (none: not found anywhere).
std::vector<NamespaceLine> namespace_lines(const opc_core::watchlist::WatchList& list,
                                           const live::ConnSnapshot* server);

// "ns={} today · {} items", or "not in the NamespaceArray · {} items".
std::string namespace_status(const NamespaceLine& line);

// "Resolve", "on {server}", and the namespace rows.
void resolve_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                     const ::opc_ui::watch_list::Resolution& summary, const live::ConnSnapshot* server);

// "Not resolved" with a row per unresolved item; nothing when every item resolved.
void unresolved_section(tessel_ui::Ui& ui, const ::opc_ui::watch_list::Resolution& summary);

}  // namespace opc_ui::watch_list
