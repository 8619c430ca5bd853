#include <opc_engine/sim/plant_nodes.hpp>
#include <opc_engine/sim/values.hpp>

#include <ua/server/event_filter.hpp>

#include <hvx_core/log.hpp>

namespace opc_engine::sim::nodes {

using opc_core::LocalizedText;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using ua::server::Node;
using ua::server::ns0;
using ua::wire::NodeClass;

namespace {

constexpr const char* log_target = "opc_engine::sim::nodes";
constexpr const char* units_namespace_uri = "http://www.opcfoundation.org/UA/units/un/cefact";

namespace ref {
constexpr std::uint32_t organizes = 35, has_component = 47, has_property = 46, has_subtype = 45,
                        has_notifier = 48, has_event_source = 36, has_condition = 9006;
}  // namespace ref
namespace type {
constexpr std::uint32_t base_object = 58, folder = 61, property = 68, base_data_variable = 63, analog_item = 2368,
                        multi_state_value_discrete = 11238, range = 884, eu_information = 887, enum_value = 7594,
                        localized_text = 21, argument = 296, exclusive_level_alarm = 9482, off_normal_alarm = 10637;
constexpr std::uint32_t objects_folder = 85;
}  // namespace type

LocalizedText no_locale(std::string s) { return {std::nullopt, std::move(s)}; }

Node basic(NodeId id, NodeClass node_class, opc_core::QualifiedName browse, std::string display) {
    Node n;
    n.id = std::move(id);
    n.node_class = node_class;
    n.browse_name = std::move(browse);
    n.display_name = no_locale(std::move(display));
    return n;
}

void typed(Node& n, std::uint32_t type_definition, std::uint16_t ns = 0) {
    n.references.push_back({ns0(ua::server::id::HasTypeDefinition), NodeId{ns, type_definition}, true});
}

Value extension(const auto& structure) {
    return Variant(opc_core::Box<opc_core::ExtensionObject>(ua::wire::to_extension(structure)));
}

Value extension_array(const std::vector<Variant>& items) {
    return opc_core::VariantArray{opc_core::BuiltinType::ExtensionObject, items, std::nullopt};
}

// "P101" as people write it on the plant: "P-101".
std::string hyphenated(const std::string& tag) { return tag.substr(0, 1) + "-" + tag.substr(1); }

// The unit code packed as OPC UA's EUInformation carries it: each character shifted in from the right.
std::int32_t unit_id(const std::string& code) {
    std::uint32_t id = 0;
    for (unsigned char c : code) id = id * 256 + c;
    return static_cast<std::int32_t>(id);
}

Node property(const NodeId& owner, std::uint16_t ns, const std::string& name, std::uint32_t data_type, Value value) {
    const auto* owner_id = std::get_if<std::string>(&owner.identifier);
    Node n = basic(NodeId{ns, (owner_id ? *owner_id : std::string()) + "." + name}, NodeClass::Variable,
                   {0, name}, name);
    typed(n, type::property);
    n.data_type = ns0(data_type);
    n.value.value = std::move(value);
    const auto* array = n.value.value->array();
    n.value_rank = array ? 1 : -1;
    if (array) n.array_dimensions = {static_cast<std::uint32_t>(array->values ? array->values->size() : 0)};
    return n;
}

Variant argument(const char* name, std::uint32_t data_type, const char* description) {
    ua::wire::Argument a{std::string(name), ns0(data_type), -1, {}, localized(description)};
    return Variant(opc_core::Box<opc_core::ExtensionObject>(ua::wire::to_extension(a)));
}

class Builder {
public:
    Builder(PlantModel& model, ua::server::AddressSpace& space, std::uint16_t plant, std::uint16_t di)
        : model_(model), space_(space), plant_(plant), di_(di) {}

    NodeId plant(std::string id) const { return NodeId{plant_, std::move(id)}; }

    void object_types() {
        for (auto [ns, id, name] : {std::tuple{plant_, 1002u, "PumpType"}, std::tuple{plant_, 1003u, "FilterType"},
                                    std::tuple{plant_, 1004u, "TankType"}, std::tuple{di_, 1002u, "DeviceType"}})
            insert(basic(NodeId{ns, id}, NodeClass::ObjectType, {ns, name}, name), ns0(type::base_object),
                   ref::has_subtype);
    }

    void folders() {
        Node root = folder("Plant");
        root.description = localized("Plant model: one object per equipment, string NodeIds by tag.");
        root.event_notifier = 1;
        insert(std::move(root), ns0(type::objects_folder), ref::organizes);
        for (const char* area : {"Intake", "Filtration", "Dosing", "Storage"})
            insert(folder(area), plant("Plant"), ref::organizes);
    }

    void objects() {
        for (const char* tag : {"P101", "P102"})
            equipment("Intake", tag, "Pump " + hyphenated(tag), 1002, "Raw water pump " + hyphenated(tag));
        for (const char* tag : {"F201", "F202"}) equipment("Filtration", tag, "Filter " + hyphenated(tag), 1003, "");
        equipment("Storage", "T301", "Tank T-301", 1004, "");
        Node device_set = basic(NodeId{di_, 5001u}, NodeClass::Object, {di_, "DeviceSet"}, "DeviceSet");
        typed(device_set, type::base_object);
        device_set.description = localized("Devices integration (Part 100).");
        insert(std::move(device_set), ns0(type::objects_folder), ref::organizes);
        Node rtu = basic(plant("Devices.RTU7"), NodeClass::Object, {plant_, "RTU7"}, "Remote RTU-7");
        typed(rtu, 1002, di_);
        rtu.description = localized("Outlet station behind a radio gateway (DI device).");
        insert(std::move(rtu), NodeId{di_, 5001u}, ref::has_component);
    }

    // The notifier tree along which the plant's events reach a client watching the Plant folder
    // or the Server object: the equipment that raises events below Plant, the remote station as
    // an event source of the plant.
    void notifiers() {
        space_.add_reference(ns0(ua::server::id::Server), ns0(ref::has_notifier), plant("Plant"));
        for (const char* tag : {"Intake.P101", "Intake.P102", "Filtration.F201", "Filtration.F202", "Storage.T301"})
            space_.add_reference(plant("Plant"), ns0(ref::has_notifier), plant(tag));
        space_.add_reference(plant("Plant"), ns0(ref::has_event_source), plant("Devices.RTU7"));
    }

    void variable(const Signal& s) {
        Node n = basic(s.node_id, NodeClass::Variable, {plant_, s.name}, s.name);
        typed(n, s.unit ? type::analog_item
                        : !s.enum_entries.empty() ? type::multi_state_value_discrete : type::base_data_variable);
        n.data_type = ns0(static_cast<std::uint32_t>(builtin_type(s.value_type)));
        n.value_rank = -1;
        n.access_level = static_cast<std::uint8_t>(ua::server::access::CurrentRead |
                                                   (s.writable ? ua::server::access::CurrentWrite : 0) |
                                                   (s.historizing ? ua::server::access::HistoryRead : 0));
        n.user_access_level = n.access_level;
        n.historizing = s.historizing;
        n.minimum_sampling_interval = s.sampling_interval_ms;
        if (!s.description.empty()) n.description = localized(s.description);
        const PlantState initial = model_.snapshot();
        const std::int64_t t0 = s.push_interval_ms > 0 ? initial.start_ms / 50 * 50 : initial.start_ms - s.initial_age_ms;
        n.value = s.data_value(t0, t0, initial);
        if (!insert(std::move(n), s.parent, s.in_folder ? ref::organizes : ref::has_component)) return;
        if (s.unit) {
            insert(property(s.node_id, plant_, "EURange", type::range, extension(ua::wire::Range{s.unit->low, s.unit->high})),
                   s.node_id, ref::has_property);
            ua::wire::EUInformation eu{std::string(units_namespace_uri), unit_id(s.unit->code), localized(s.unit->display),
                                       localized("")};
            insert(property(s.node_id, plant_, "EngineeringUnits", type::eu_information, extension(eu)), s.node_id,
                   ref::has_property);
        }
        if (!s.enum_entries.empty()) {
            std::vector<Variant> entries;
            LocalizedText current{std::string(), std::nullopt};
            const double initial_number = s.value_at(t0, initial);
            for (const auto& e : s.enum_entries) {
                entries.push_back(
                    Variant(opc_core::Box<opc_core::ExtensionObject>(ua::wire::to_extension(
                        ua::wire::EnumValueType{e.value, localized(e.text), localized("")}))));
                if (static_cast<double>(e.value) == initial_number) current.text = e.text;
            }
            insert(property(s.node_id, plant_, "EnumValues", type::enum_value, extension_array(entries)), s.node_id,
                   ref::has_property);
            insert(property(s.node_id, plant_, "ValueAsText", type::localized_text, Variant(current)), s.node_id,
                   ref::has_property);
        }
    }

    void method(const std::string& owner, const char* name, PlantMethod kind, std::size_t index) {
        const NodeId id = plant(owner + "." + name);
        Node n = basic(id, NodeClass::Method, {plant_, name}, name);
        n.executable = n.user_executable = true;
        const bool backwash = kind == PlantMethod::StartBackwash;
        if (backwash) n.description = localized("Starts a backwash cycle; refused while the other filter is backwashing.");
        if (!insert(std::move(n), plant(owner), ref::has_component)) return;
        model_.methods[id] = {kind, index};
        if (!backwash) return;
        insert(property(id, plant_, "InputArguments", type::argument,
                        extension_array({argument("DurationSeconds", 5, "Water phase, 120-900 s"),
                                         argument("AirScour", 1, "Run the air-scour phase first")})),
               id, ref::has_property);
        insert(property(id, plant_, "OutputArguments", type::argument,
                        extension_array({argument("BackwashId", 7, "Identifier of the started backwash")})),
               id, ref::has_property);
    }

    void condition(const alarms::SimAlarm& alarm, std::uint16_t ns) {
        const bool tank = alarm.kind == alarms::AlarmKind::LevelHigh;
        Node n = basic(alarm.condition, NodeClass::Object, {ns, tank ? "LevelHigh" : "CommLoss"},
                       tank ? "Tank T-301 level high" : "Remote RTU-7 comm loss");
        typed(n, tank ? type::exclusive_level_alarm : type::off_normal_alarm);
        insert(std::move(n), alarm.source, ref::has_condition);
    }

private:
    Node folder(const std::string& id) {
        Node n = basic(plant(id), NodeClass::Object, {plant_, id}, id);
        typed(n, type::folder);
        return n;
    }

    void equipment(const std::string& area, const std::string& tag, const std::string& display, std::uint32_t type_id,
                   const std::string& description) {
        Node n = basic(plant(area + "." + tag), NodeClass::Object, {plant_, tag}, display);
        typed(n, type_id, plant_);
        n.event_notifier = 1;
        if (!description.empty()) n.description = localized(description);
        insert(std::move(n), plant(area), ref::organizes);
    }

    bool insert(Node n, const NodeId& parent, std::uint32_t reference) {
        return insert_node(model_, space_, std::move(n), parent, reference);
    }

    PlantModel& model_;
    ua::server::AddressSpace& space_;
    std::uint16_t plant_;
    std::uint16_t di_;
};

}  // namespace

bool insert_node(PlantModel& model, ua::server::AddressSpace& space, Node node, const NodeId& parent,
                 std::uint32_t reference_type) {
    const NodeId id = node.id;
    const bool inserted = space.insert(std::move(node));
    note_insert(model.tally, inserted, id);
    if (inserted && parent != NodeId{}) space.add_reference(parent, ns0(reference_type), id);
    return inserted;
}

std::unique_ptr<PlantModel> build_address_space(ua::server::AddressSpace& space,
                                                std::shared_ptr<const FaultState> faults,
                                                const alarms::SimAlarms& alarm_state, SimClock clock) {
    const std::uint16_t plant = space.register_namespace(plant_namespace_uri);
    const std::uint16_t di = space.register_namespace(di_namespace_uri);
    if (plant != 2)
        HVX_ERROR(log_target, "simulator: the plant namespace is not at its usual index; the alarms' ids are wrong",
                  {"ns", plant});
    const std::int64_t start = clock.wall_ms();
    auto model = std::make_unique<PlantModel>(build_signals(plant), std::move(faults), start, clock);
    Builder build(*model, space, plant, di);
    build.object_types();
    build.folders();
    build.objects();
    build.notifiers();
    for (const Signal& s : model->signals) build.variable(s);
    for (std::size_t pump = 0; pump < 2; ++pump) {
        const std::string owner = pump == 0 ? "Intake.P101" : "Intake.P102";
        build.method(owner, "Start", PlantMethod::Start, pump);
        build.method(owner, "Stop", PlantMethod::Stop, pump);
    }
    for (std::size_t filter = 0; filter < 2; ++filter)
        build.method(filter == 0 ? "Filtration.F201" : "Filtration.F202", "StartBackwash", PlantMethod::StartBackwash,
                     filter);
    model->fill_history();
    {
        std::lock_guard guard(alarm_state.lock);
        for (const auto& alarm : alarm_state.alarms) build.condition(alarm, alarm_state.namespace_index);
    }
    HVX_DEBUG(log_target, "simulator address space built", {"nodes", model->tally.nodes},
              {"signals", model->signals.size()});
    return model;
}

}  // namespace opc_engine::sim::nodes
