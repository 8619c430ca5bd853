/*
 * Turns the simulator's plant model and its server's address space into rows of display text. The
 * model gives each signal's fixed properties and its order, the address space the current value
 * and status, matched by node id. `bench_signal_rows` does that matching under the space's shared
 * lock and passes each pair to `signal_row`, which formats value and behaviour separately.
 */
#include <opc_ui/simulator/bench_rows.hpp>

#include <opc_engine/sim/plant_model.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/text.hpp>

#include <ua/server/service_set.hpp>

#include <fmt/format.h>

#include <mutex>
#include <shared_mutex>

namespace opc_ui::simulator {

namespace sim = opc_engine::sim;

namespace {

// Two decimals, then trailing zeros and a trailing "." dropped: 2.50 is "2.5", 3.00 is "3".
std::string trimmed_number(double number) {
    // Rounding comes first, so 0.004 becomes "0.00" and then "0".
    std::string text = fmt::format("{:.2f}", number);
    // Infinity and NaN are formatted without a point and are returned unchanged. With a point
    // present, the loop below stops there at the latest, so 100.00 becomes "100." and not "1".
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string_view type_name(sim::SignalType type) {
    switch (type) {
    case sim::SignalType::Double: return "Double";
    case sim::SignalType::Float: return "Float";
    case sim::SignalType::Boolean: return "Boolean";
    case sim::SignalType::UInt16: return "UInt16";
    case sim::SignalType::UInt32: return "UInt32";
    }
    // Reached only by a value outside the enumerators above; the row then shows an empty type.
    return "";
}

// The visitor for `behaviour_text`. std::visit needs a matching overload for each alternative of
// the generator, so a new kind of generator doesn't compile until it has its text here.
struct BehaviourText {
    std::string operator()(const sim::gen::Sine& g) const {
        // Noise is named only when above zero: offset 20, amplitude 2.5, period 30 and noise 0
        // give "sine 20 ±2.5 / 30 s".
        return fmt::format("sine {} ±{} / {} s{}", trimmed_number(g.offset), trimmed_number(g.amplitude),
                           trimmed_number(g.period_s), g.noise > 0 ? " + noise " + trimmed_number(g.noise) : "");
    }
    std::string operator()(const sim::gen::SineWhileRunning& g) const {
        return fmt::format("sine {} ±{} / {} s while running", trimmed_number(g.offset), trimmed_number(g.amplitude),
                           trimmed_number(g.period_s));
    }
    std::string operator()(const sim::gen::PumpRunning&) const { return "Start and Stop"; }
    std::string operator()(const sim::gen::BackwashActive&) const { return "StartBackwash"; }
    std::string operator()(const sim::gen::HoursSinceStart& g) const {
        return trimmed_number(g.base) + " h + hours since start";
    }
    std::string operator()(const sim::gen::Fixed&) const { return "static"; }
    std::string operator()(const sim::gen::Setpoint&) const { return "written value"; }
};


}  // namespace

std::string behaviour_text(const sim::SignalGenerator& generator) { return std::visit(BehaviourText{}, generator); }

std::string signal_value_text(const std::optional<opc_core::Value>& value) {
    if (!value || value->is_null()) return "-";
    const opc_core::Variant* scalar = value->scalar();
    // A value that is present but not a scalar has no single number to format and goes through the
    // general text form.
    if (!scalar) return opc_core::codec::text::value_plain_text(*value);
    const auto* data = static_cast<const opc_core::VariantData*>(scalar);
    if (const auto* b = std::get_if<bool>(data)) return *b ? "true" : "false";
    if (const auto* n = std::get_if<std::uint16_t>(data)) return std::to_string(*n);
    if (const auto* n = std::get_if<std::uint32_t>(data)) return std::to_string(*n);
    if (const auto* f = std::get_if<float>(data)) return fmt::format("{:.2f}", *f);
    if (const auto* d = std::get_if<double>(data)) return fmt::format("{:.2f}", *d);
    // Scalars of a type not tested above keep the codec's own text.
    return opc_core::codec::text::variant_plain_text(*scalar);
}

live::BenchSignal signal_row(const sim::Signal& signal, const std::optional<opc_core::Value>& value, std::uint32_t status) {
    live::BenchSignal row;
    row.description = signal.description;
    row.name = signal.name;
    const auto dot = signal.path.find('.');
    // Only the part before the first dot counts: "a.b.c" falls in group "a", and a path without a
    // dot has an empty group.
    row.group = dot == std::string::npos ? std::string() : signal.path.substr(0, dot);
    row.node = opc_core::nodeid::text::node_id_text(signal.node_id);
    row.data_type = std::string(type_name(signal.value_type));
    row.unit = signal.unit ? signal.unit->display : std::string();
    row.value = signal_value_text(value);
    row.behaviour = behaviour_text(signal.generator);
    // A status passed along without a value is dropped, so such a row shows "-" with status 0.
    row.status = value ? status : 0;
    row.writable = signal.writable;
    return row;
}

std::vector<live::BenchSignal> bench_signal_rows(const sim::SimControl& control) {
    // The server keeps its plant up to date on its own thread ("opc-sim"); the table only reads it.
    const std::shared_ptr<sim::ServerEntry> entry = control.server();
    // The local shared pointer keeps the server entry alive while the rows are built, even if the
    // control lets go of it meanwhile.
    if (!entry || !entry->plant || !entry->services) return {};
    const sim::nodes::PlantModel* model = entry->plant->model();
    if (!model) return {};
    ua::server::AddressSpace& space = entry->services->address_space();
    std::vector<live::BenchSignal> rows;
    rows.reserve(model->signals.size());
    // Held through the whole loop: `find` returns a pointer into the address space, and the node's
    // value is read through it until its row is made.
    const std::shared_lock lock(space.mutex());
    for (const auto& signal : model->signals) {
        const ua::server::Node* node = space.find(signal.node_id);
        // A signal whose node is missing, isn't a Variable or holds a null value still gets its
        // row, so the table has one row per model signal.
        const bool has_value = node && node->node_class == ua::wire::NodeClass::Variable && node->value.value &&
                               !node->value.value->is_null();
        rows.push_back(signal_row(signal, has_value ? node->value.value : std::nullopt,
                                  has_value ? node->value.status.value_or(0) : 0));
    }
    return rows;
}

}  // namespace opc_ui::simulator
