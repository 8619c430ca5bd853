// The demo's part of the Certificates page: canned OPC UA and MQTT certificate lists under their
// section headers, each row a certificate subject with one coloured chip. Modbus has none.
#pragma once

#include <halvex/protocol_kind.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo {

struct CertificateRow {
    Glyph icon;
    std::string label;  // the subject
    std::string_view chip;
    std::optional<std::string_view> colour;  // "#" and six hexadecimal digits; none: the muted text colour
};

struct CertificateGroup {
    std::string_view header;
    std::optional<std::string_view> trailing;
    std::vector<CertificateRow> rows;
};

std::vector<CertificateGroup> certificate_groups(ProtocolKind kind);

void show_certificates(tessel_ui::Ui& ui, std::span<const CertificateGroup> groups);

}  // namespace halvex::demo
