// The server page's information panel once the Server nodes are read: the session, channel, build
// and limit sections in one column, or in two when the panel is wide, then the server's namespace
// table and its diagnostics summary at full width. Drawn anew every frame from the snapshot; the
// cells derived from it (nodes browsed, used by) are worked out again each frame.
//
// The key/value sections (the session, its secure channel, the server's build information and its
// operation limits): each section's rows are a pure function of the snapshot; the grid only paints
// them. A value the snapshot does not hold reads as a muted "-". Where a line of the server page's
// tables starts so that it sits on the middle of its row.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/server/server_nodes.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::server {

// From this width on the four fact sections stand in two columns.
inline constexpr float two_columns_from = 760;
inline constexpr float column_gap = 24;

// The namespace table's columns, in px from the table's left edge, for a table `width` wide.
struct NamespaceColumns {
    float index_right = 0;  // the index ends here
    float uri_left = 0;
    float uri_width = 0;    // where the URI is cut
    float nodes_right = 0;  // "nodes browsed" ends here
    float used_left = 0;    // "used by" starts here
};
NamespaceColumns namespace_columns(float width);

// How many node-cache entries lie in each namespace, for the first `namespaces` indexes.
std::vector<std::uint64_t> nodes_per_namespace(const live::ConnSnapshot& conn, std::size_t namespaces);

// The "used by" cell of namespace `index`: the base model and the server's own namespace by name,
// else the names of the subscriptions monitoring a node of it, in their order, else "Devices
// integration" for a URI holding "/DI/", else "—".
std::string namespace_user(const live::ConnSnapshot& conn, std::size_t index);

// The diagnostics cards' grid for `count` cards across `width`: 3 columns from 600 px on, else 1,
// 46 px per row of cards.
struct CardGrid {
    std::size_t columns = 1;
    float height = 0;
};
CardGrid card_grid(float width, std::size_t count);

// Security counters that are not 0 ask to be looked at.
bool counter_needs_attention(const server::DiagnosticCounter& counter);

// The two columns side by side, (width - 24) / 2 each: Session over BuildInfo on the left, Secure
// channel over OperationLimits on the right.
void info_columns(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                  const tessel_ui::theme::Colours& colours);

// The NamespaceArray section: a header band, then one row per namespace (at most 65,536).
void namespace_table(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours);

// The ServerDiagnosticsSummary section: the counters as cards while the server keeps them, else a
// hint that they read 0 and how they are switched on.
void diagnostics_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours);

void info_panel(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                const tessel_ui::theme::Colours& colours);

// --- The fact sections

enum class FactStyle : std::uint8_t { Normal, Muted };

struct FactSegment {
    std::string text;
    FactStyle style = FactStyle::Normal;
    friend bool operator==(const FactSegment&, const FactSegment&) = default;
};

// A row's value is its segments one after another on one line.
struct FactRow {
    std::string_view key;
    std::vector<FactSegment> segments;
    friend bool operator==(const FactRow&, const FactRow&) = default;
};

// The value of a fact the snapshot does not hold: one muted "-".
std::vector<FactSegment> absent_fact();

// The text as one normal segment (an empty text too), else the absent value.
std::vector<FactSegment> optional_fact(const std::optional<std::string>& text);

// SessionId, SessionName, Timeout, Identity, Active for.
std::vector<FactRow> session_rows(const live::ConnSnapshot& conn);
// SecureChannelId, TokenId, Token lifetime, Policy, Mode.
std::vector<FactRow> channel_rows(const live::ConnSnapshot& conn);
// ProductName, ManufacturerName, ProductUri, SoftwareVersion (with its build), ApplicationUri.
std::vector<FactRow> build_info_rows(const server::ServerNodesFacts& facts);
// One row per operation limit in the facts' order, then MinSupportedSampleRate.
std::vector<FactRow> limit_rows(const server::ServerNodesFacts& facts);

// Rows 23 px high over the whole width under a faint rule: the key in 11 px secondary text from
// 12 px, the value in 12 px monospace from the key column's edge, both cut with "…"; 8 px of space
// after the last row. The key column is half the width, at most 196 px.
void fact_grid(tessel_ui::Ui& ui, std::span<const FactRow> rows, const tessel_ui::theme::Colours& colours);

// Each section: its header, then its rows in the grid. The build and limit sections' headers have
// the gap and the rule above them.
void session_facts(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours);
void channel_facts(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours);
void build_info_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours);
void limit_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours);

// The top of a line `height` high centred on `row`.
inline float centred_top(const tessel_ui::Rect& row, float height) { return row.centre().y - height / 2; }

}  // namespace opc_ui::server
