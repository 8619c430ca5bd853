// The granted-values table: for each negotiated setting, what this client asked for, what the other
// side granted and what is in effect (MQTT CONNECT/CONNACK, OPC UA revised subscription values).
// The caller says how each setting ended; the widget chooses the words, placeholders and colours.
#pragma once

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessel_ui::widgets::granted {

enum class GrantStatus : std::uint8_t {
    none = 0,            // nothing asked, nothing granted
    as_requested = 1,    // the other side did not send the value; the requested one applies
    revised = 2,         // the other side changed the value
    accepted = 3,        // granted as asked
    server_default = 4,  // the other side's default applies
    unsupported = 5,     // the other side does not support the feature
};

// Texts are borrowed for the frame.
struct GrantedRow {
    std::string_view name;
    std::optional<std::string_view> requested;
    std::optional<std::string_view> granted;
    std::optional<std::string_view> in_effect;  // when the caller knows it better than the widget
    std::string_view unit;                      // appended directly after a value, no separator
    std::string_view note;                      // table form only
    GrantStatus status = GrantStatus::none;
    bool requested_muted = false;
};

// The style of one text piece: plain (monospace 12.5, `text`), muted (`text_muted`), changed
// ("mono-medium" 12.5, `warn`).
enum class TextKind : std::uint8_t { plain, muted, changed };

struct Piece {
    std::string text;
    TextKind kind = TextKind::plain;
    friend bool operator==(const Piece&, const Piece&) = default;
};

struct TableHeader {
    std::string title;
    std::optional<std::string> unit;
};

struct TableForm {
    Id id;
    std::array<TableHeader, 5> headers;
};

struct CompactForm {
    float name_width = 176;
};

struct GrantedTable {
    std::span<const GrantedRow> rows;
    std::optional<std::size_t> selected;  // table form
    std::variant<TableForm, CompactForm> form;
};

struct GrantedOutput {
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> clicked;  // table form only
};

// The table form's requested, granted and in-effect cells.
Piece requested_cell(const GrantedRow& row);
Piece granted_cell(const GrantedRow& row);
Piece in_effect_cell(const GrantedRow& row);
// The compact form's pieces for one row, in drawing order.
std::vector<Piece> compact_pieces(const GrantedRow& row);

// Draws the table; called once per frame.
GrantedOutput show(Ui& ui, const GrantedTable& table);

}  // namespace tessel_ui::widgets::granted
