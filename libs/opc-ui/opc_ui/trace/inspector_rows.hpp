// The small drawing pieces the OPC UA byte inspectors share: the kind of every byte of a decoded
// chunk and its hex-view colour, the legend of those colours, a one-line note with an icon, a
// caption/value row, and the decoded fields as the hex view and the field list read them. They
// keep no state.
#pragma once

#include <opc_core/codec/decoder.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/hexview.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// What a byte of a chunk is, from the leaf field over it.
enum class ByteKind : std::uint8_t {
    Plain = 0,     // a body value, or no field at all
    Header = 1,    // message and security headers
    Sequence = 2,  // sequence header
    TypeId = 3,    // the body's type id
    Time = 4,      // a DateTime
    Status = 5,    // a StatusCode
};

// One kind per byte; containers are skipped and ranges are cut at `length`.
std::vector<ByteKind> byte_kinds(std::size_t length, std::span<const opc_core::codec::DecodedField> fields);
// The kind of one leaf field.
ByteKind field_kind(const opc_core::codec::DecodedField& field);
// The hex view's colour class of a kind; both inspectors colour bytes through it.
constexpr std::uint8_t byte_class(ByteKind kind) {
    switch (kind) {
    case ByteKind::Header: return 1;
    case ByteKind::Sequence: return 3;
    case ByteKind::TypeId: return 4;
    case ByteKind::Time: return 5;
    case ByteKind::Status: return 6;
    case ByteKind::Plain: break;
    }
    return 0;
}
std::vector<std::uint8_t> byte_classes(std::span<const ByteKind> kinds);

// The legend of the classes above a hex view, inset 12 points at the sides and 2 below.
void byte_legend(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& colours);
// An icon and a wrapped 11-point text in one colour: muted, or the error colour.
void note_line(tessel_ui::Ui& ui, std::string_view icon, std::string_view text, bool error,
               const tessel_ui::theme::Colours& colours);
// A hairline, the caption in an 80-point column and the value wrapped beside it.
void detail_row(tessel_ui::Ui& ui, std::string_view caption, std::string_view value, bool monospace,
                const tessel_ui::theme::Colours& colours);

// The decoded fields of one message as the hex view and the field list read them; the decoder
// view and the trace inspector list fields through it alike.
class DecodedFields final : public tessel_ui::widgets::hexview::FieldSource {
public:
    explicit DecodedFields(std::span<const opc_core::codec::DecodedField> fields) : fields_(fields) {}
    std::size_t len() const override { return fields_.size(); }
    tessel_ui::widgets::hexview::HexField get(std::size_t index) const override {
        const opc_core::codec::DecodedField& f = fields_[index];
        tessel_ui::widgets::hexview::HexField out;
        out.range = tessel_ui::widgets::hexview::ByteRange{std::size_t(f.start), std::size_t(f.end)};
        out.name = f.name.view();
        out.encoding = f.type_name.view();
        out.value = f.value_text;
        out.depth = f.depth;
        out.group = f.is_container;
        out.colour_class = f.is_container ? 0 : byte_class(field_kind(f));
        return out;
    }

private:
    std::span<const opc_core::codec::DecodedField> fields_;
};

}  // namespace opc_ui::trace
