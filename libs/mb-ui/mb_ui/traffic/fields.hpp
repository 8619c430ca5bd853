// The field-by-field explanation of one Modbus frame, RTU or TCP, request or reply: ordered rows,
// each naming a byte range of the frame, its value as text and any problem. The header (MBAP or
// the slave address) is read here, the PDU by the codec's explainer; then every raw field becomes
// a presentation row: addresses in the user's notation, the CRC checked, register words named and
// decoded by the unit's map. The traffic inspector and the offline decoder both show these rows.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>
#include <mb_core/pdu.hpp>

#include <tessel_ui/widgets/hexview.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::traffic {

enum class RowCheck : std::uint8_t { None, Matches, Mismatch };
enum class RowSeverity : std::uint8_t { Normal, Muted, Ok, Error };
enum class RowGroup : std::uint8_t { Data, Address, Function, Check, Header };

struct FieldRow {
    std::string label;
    std::string address;  // register rows only
    std::string value;
    std::size_t start = 0;  // the bytes [start, end) the row explains; start == end marks a gap
    std::size_t end = 0;
    RowCheck check = RowCheck::None;
    RowSeverity severity = RowSeverity::Normal;
    RowGroup group = RowGroup::Data;
    friend bool operator==(const FieldRow&, const FieldRow&) = default;
};

namespace fields {
// The rows of `frame`. `request` is the request a reply answers (only its start address is used);
// without it the frame is read as a request. Never fails: any length yields rows.
std::vector<FieldRow> breakdown(std::span<const std::uint8_t> frame, bool tcp, const mb_core::pdu::Request* request,
                                const mb_core::Map* map, mb_core::Notation notation);
}  // namespace fields

// The colour class of every byte of a frame for the hex view: MBAP header 1, unit address 3,
// function code 4, CRC 7, data 0.
std::vector<std::uint8_t> frame_classes(std::span<const std::uint8_t> frame, bool tcp);

// The rows as the hex view's linked field list reads them.
class FieldRows final : public tessel_ui::widgets::hexview::FieldSource {
public:
    explicit FieldRows(const std::vector<FieldRow>& rows) : rows_(rows) {}
    std::size_t len() const override { return rows_.size(); }
    tessel_ui::widgets::hexview::HexField get(std::size_t index) const override;

private:
    const std::vector<FieldRow>& rows_;
};

}  // namespace mb_ui::traffic
