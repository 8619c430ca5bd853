// The decoded fields of one message as the hex view and the field list read them; the decoder
// view and the trace inspector list fields through it alike.
#pragma once

#include <opc_ui/trace/inspector_rows.hpp>

#include <opc_core/codec/decoder.hpp>

#include <tessel_ui/widgets/hexview.hpp>

#include <span>

namespace opc_ui::trace {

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
