// The key/value sections of the server information panel: the session, its secure channel, the
// server's build information and its operation limits. Each section's rows are a pure function of
// the snapshot; the grid only paints them. A value the snapshot does not hold reads as a muted "-".
//
// Where a line of the server page's tables starts so that it sits on the middle of its row.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/server/server_nodes.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::server {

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
