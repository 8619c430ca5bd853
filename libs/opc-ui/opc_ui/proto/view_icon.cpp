/*
 * Maps each kind of view key to its glyph through one visit over the variant. Only the kind
 * counts, so two node pages of different connections share an icon.
 */
#include <opc_ui/proto/view_icon.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui::proto {

halvex::Glyph view_icon(const ViewKey& key) {
    namespace icons = tessel_ui::icons;
    // There is no catch-all lambda on purpose of the type check: an alternative added to the
    // variant without a line here stops the build instead of showing a wrong icon. std::visit also
    // requires the same return type from each lambda, so a new entry must return the same glyph
    // type as the others.
    return std::visit(hvx_core::overloaded{
                          [](const ViewKey::Items&) { return icons::list; },
                          [](const ViewKey::Node&) { return icons::tag; },
                          [](const ViewKey::Trace&) { return icons::arrow_left_right; },
                          [](const ViewKey::Server&) { return icons::server; },
                          [](const ViewKey::Alarms&) { return icons::bell; },
                          [](const ViewKey::History&) { return icons::rotate_ccw_clock; },
                          [](const ViewKey::Simulator&) { return icons::flask_conical; },
                          [](const ViewKey::Decoder&) { return icons::binary; },
                          [](const ViewKey::Certificates&) { return icons::shield_check; },
                          [](const ViewKey::Watch&) { return icons::file_json; },
                          [](const ViewKey::Recording&) { return icons::circle_dot; },
                      },
                      key.kind);
}

}  // namespace opc_ui::proto
