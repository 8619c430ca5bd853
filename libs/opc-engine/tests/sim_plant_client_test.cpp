// Our client against the bench server on loopback: the water plant browsed and read with every
// attribute its nodes fix, the setpoint writes with their read-back, and the pump and filter
// methods with good and bad arguments.
#include "bench_fixture.hpp"
#include "bench_session.hpp"

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_config.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace opc_engine::sim;
using opc_core::LocalizedText;
using opc_core::NodeId;
using opc_core::QualifiedName;
using opc_core::Value;
using opc_core::Variant;
using sim_test::plant;
namespace attr = ua::server::attribute;

// The wall time at which a bench starts by default, in milliseconds. The expected ages of stored
// values are taken off it, so it has to agree with the fixture.
constexpr std::int64_t start = 1'700'000'000'000;

// Index range and data encoding stay empty, so the whole value is read in the default encoding.
ua::wire::ReadValueId read_of(NodeId node, std::uint32_t attribute = attr::Value) {
    return {std::move(node), attribute, {}, {}};
}

// Follows hierarchical references (i=33) forward, subtypes included. A class mask of 0 admits all
// node classes, and 63 sets all six result bits, which the walk needs for class, display name and
// type definition.
ua::wire::BrowseDescription browse_of(NodeId node) {
    return {std::move(node), ua::wire::BrowseDirection::Forward, ua::server::ns0(33), true, 0, 63};
}

// Gives a string id as it is and a numeric one in digits, so node 5001 becomes "5001". The
// namespace is dropped, so keys built from it must differ by their identifiers. Any other kind of
// identifier throws from std::get.
std::string id_text(const opc_core::ExpandedNodeId& id) {
    const auto* s = std::get_if<std::string>(&id.node_id.identifier);
    return s ? *s : std::to_string(std::get<std::uint32_t>(id.node_id.identifier));
}

// What the plant's variables must show, written out apart from the code's table.
struct Expected {
    // The string NodeId in the plant's namespace. Its last part is also the browse name and the
    // display name.
    const char* path;
    std::uint32_t type_definition;  // 2368 analog, 11238 multi-state, 63 plain
    // The built-in type's number: 1 Boolean, 5 UInt16, 7 UInt32, 10 Float, 11 Double.
    std::uint32_t data_type;
    // Bits added up: 1 for read, 2 for write, 4 for history read. So 3 is a setpoint and 5 a
    // measured value with history.
    std::uint8_t access;
    // The minimum sampling interval in milliseconds; 0 stands at the setpoints, which change by a
    // write.
    double sampling;
};
// One row for each of the 26 variables. The attribute test computes positions in its answer from
// the row number, so it reads this same order.
const std::vector<Expected> variables{
    {"Intake.P101.Speed", 2368, 11, 5, 100},         {"Intake.P101.SpeedSetpoint", 2368, 11, 3, 0},
    {"Intake.P101.MotorCurrent", 2368, 10, 1, 50},   {"Intake.P101.Running", 63, 1, 1, 100},
    {"Intake.P101.FaultCode", 11238, 5, 1, 100},     {"Intake.P102.Speed", 2368, 11, 1, 100},
    {"Intake.P102.SpeedSetpoint", 2368, 11, 3, 0},   {"Intake.P102.MotorCurrent", 2368, 10, 1, 50},
    {"Intake.P102.Running", 63, 1, 1, 100},          {"Intake.P102.FaultCode", 11238, 5, 1, 100},
    {"Filtration.F201.DifferentialPressure", 2368, 11, 1, 100},
    {"Filtration.F201.Turbidity", 2368, 11, 1, 100}, {"Filtration.F201.BackwashActive", 63, 1, 1, 100},
    {"Filtration.F201.RunHours", 63, 7, 1, 1000},    {"Filtration.F202.DifferentialPressure", 2368, 11, 1, 100},
    {"Filtration.F202.Turbidity", 2368, 11, 1, 100}, {"Filtration.F202.BackwashActive", 63, 1, 1, 100},
    {"Filtration.F202.RunHours", 63, 7, 1, 1000},    {"Dosing.ChlorineResidual", 2368, 11, 1, 100},
    {"Dosing.DosingSetpoint", 2368, 11, 3, 0},       {"Dosing.PumpStroke", 2368, 11, 1, 100},
    {"Storage.T301.Level", 2368, 11, 5, 100},        {"Storage.T301.Volume", 2368, 11, 1, 100},
    {"Devices.RTU7.OutletFlow", 2368, 11, 1, 100},   {"Devices.RTU7.OutletPressure", 2368, 11, 1, 100},
    {"Devices.RTU7.Online", 63, 1, 1, 1000},
};

TEST(SimPlantClient, TheAddressSpaceBrowsesAsThePlantIsLaidOut) {
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        // Every variable below its parent, with its type definition; walked from Objects down.
        std::map<std::string, std::uint32_t> found;  // variable -> type definition
        std::map<std::string, std::string> objects;  // object -> its display name
        // The walk starts at the Objects folder (i=85) and takes the last node found first. The
        // order does not matter, as the results go into maps.
        std::vector<NodeId> todo{ua::server::ns0(85)};
        std::set<NodeId> seen;
        while (!todo.empty()) {
            const NodeId at = todo.back();
            todo.pop_back();
            // A node can be reached over more than one reference. Without this check it would be
            // browsed again, and a loop of references would keep the walk going.
            if (!seen.insert(at).second) continue;
            auto refs = co_await session->browse_all(browse_of(at));
            EXPECT_TRUE(refs) << id_text({at, {}, 0});
            if (!refs) co_return;
            for (const auto& r : *refs) {
                const NodeId& target = r.node_id.node_id;
                // Leaving these out also keeps the walk from descending into the Server object.
                if (target.namespace_index == 0) continue;  // the server's own nodes
                // Reference type 46 is HasProperty. Properties such as EURange are variables too
                // and would spoil the count of 26.
                if (r.node_class == ua::wire::NodeClass::Variable && r.reference_type_id != ua::server::ns0(46))
                    found[id_text(r.node_id)] = std::get<std::uint32_t>(r.type_definition.node_id.identifier);
                if (r.node_class == ua::wire::NodeClass::Object) {
                    objects[id_text(r.node_id)] = r.display_name.text.value_or("");
                    todo.push_back(target);
                }
            }
        }
        // Checked before the loop below, because operator[] there adds an entry for each path it
        // does not find.
        EXPECT_EQ(found.size(), 26u);
        std::map<std::uint32_t, int> per_type;
        for (const auto& v : variables) {
            // A missing variable reads as type 0 here and fails with its path instead of throwing.
            EXPECT_EQ(found[v.path], v.type_definition) << v.path;
            ++per_type[v.type_definition];
        }
        // 7 plain, 17 analog and 2 multi-state variables make the 26.
        EXPECT_EQ(per_type, (std::map<std::uint32_t, int>{{63, 7}, {2368, 17}, {11238, 2}}));
        const std::map<std::string, std::string> expected_objects{
            {"Plant", "Plant"},           {"Intake", "Intake"},         {"Filtration", "Filtration"},
            {"Dosing", "Dosing"},         {"Storage", "Storage"},       {"Intake.P101", "Pump P-101"},
            {"Intake.P102", "Pump P-102"}, {"Filtration.F201", "Filter F-201"}, {"Filtration.F202", "Filter F-202"},
            {"Storage.T301", "Tank T-301"}, {"5001", "DeviceSet"},      {"Devices.RTU7", "Remote RTU-7"}};
        // A missing object gives an empty name. Objects beyond this list do not fail the test.
        for (const auto& [id, name] : expected_objects) EXPECT_EQ(objects[id], name) << id;

        // RTU7 is a DI device below DeviceSet; the methods hang below their equipment.
        const std::vector<ua::wire::ReadValueId> items_1{read_of(plant("Devices.RTU7"), attr::BrowseName),
                                           read_of(plant("Devices.RTU7"), attr::Description),
                                           read_of(NodeId{3, 5001u}, attr::BrowseName),
                                           read_of(plant("Intake.P101"), attr::EventNotifier),
                                           read_of(plant("Plant"), attr::Description),
                                           read_of(NodeId{3, 1002u}, attr::BrowseName),
                                           read_of(plant("Intake.P101"), attr::Description)};
        // The results come in the order of the items, and the checks below go by position.
        auto rtu = co_await session->read(items_1);
        // The size is checked before any index is used; on a failure the coroutine ends here
        // instead of reading past the result.
        EXPECT_TRUE(rtu && rtu->size() == 7);
        if (!rtu || rtu->size() != 7) co_return;
        EXPECT_EQ((*rtu)[0].value, Value(Variant(QualifiedName{2, std::string("RTU7")})));
        EXPECT_EQ((*rtu)[1].value,
                  Value(Variant(LocalizedText{std::string(), std::string("Outlet station behind a radio gateway (DI device).")})));
        EXPECT_EQ((*rtu)[2].value, Value(Variant(QualifiedName{3, std::string("DeviceSet")})));
        // Bit 0 of EventNotifier says that a client may subscribe to the object's events.
        EXPECT_EQ((*rtu)[3].value, Value(Variant(std::uint8_t{1})));
        EXPECT_EQ((*rtu)[4].value, Value(Variant(LocalizedText{
                                       std::string(), std::string("Plant model: one object per equipment, string NodeIds by tag.")})));
        EXPECT_EQ((*rtu)[5].value, Value(Variant(QualifiedName{3, std::string("DeviceType")})));
        EXPECT_EQ((*rtu)[6].value, Value(Variant(LocalizedText{std::string(), std::string("Raw water pump P-101")})));
        auto methods = co_await session->browse_all(browse_of(plant("Filtration.F201")));
        EXPECT_TRUE(methods);
        if (!methods) co_return;
        // The walk above records variables and objects alone, so the method is looked up with a
        // browse of its own.
        EXPECT_TRUE(std::any_of(methods->begin(), methods->end(), [](const auto& r) {
            return r.node_class == ua::wire::NodeClass::Method && id_text(r.node_id) == "Filtration.F201.StartBackwash";
        }));
        const auto& namespaces = session->encoding_context()->namespaces;
        // The position in this list is the namespace index, so the order is what makes 2 the plant
        // and 3 the device namespace in the NodeIds used here.
        EXPECT_EQ(namespaces, (std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:halvex:simulator",
                                                        "urn:halvex:sim:water-plant", "http://opcfoundation.org/UA/DI/"}));
        co_await session->disconnect();
    });
}

TEST(SimPlantClient, EveryVariableReadsWithTheAttributesItFixes) {
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        // The order fixes which answer is which: got[0] to got[7] below follow it one by one.
        const std::vector<std::uint32_t> attributes{attr::DataType, attr::AccessLevel, attr::UserAccessLevel,
                                                    attr::MinimumSamplingInterval, attr::Historizing, attr::ValueRank,
                                                    attr::BrowseName, attr::DisplayName};
        // One flat list, variable by variable, so that a single Read fetches all 26 times 8, or
        // 208, attributes.
        std::vector<ua::wire::ReadValueId> items;
        for (const auto& v : variables)
            for (auto a : attributes) items.push_back(read_of(plant(v.path), a));
        auto values = co_await session->read(items);
        EXPECT_TRUE(values && values->size() == items.size());
        if (!values || values->size() != items.size()) co_return;
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const auto& v = variables[i];
            // Eight answers belong to each row: variable 2 starts at item 16, and its minimum
            // sampling interval is item 19.
            const auto* got = &(*values)[i * attributes.size()];
            const std::string path = v.path;
            // The part after the last dot: Intake.P101.Speed gives Speed. A path without a dot
            // would give the whole path, since npos + 1 is 0.
            const std::string name = path.substr(path.rfind('.') + 1);
            EXPECT_EQ(got[0].value, Value(Variant(NodeId{0, v.data_type}))) << v.path;
            EXPECT_EQ(got[1].value, Value(Variant(v.access))) << v.path;
            // The user's access equals the general one, so the session's user is not restricted
            // further.
            EXPECT_EQ(got[2].value, Value(Variant(v.access))) << v.path;
            EXPECT_EQ(got[3].value, Value(Variant(v.sampling))) << v.path;
            // Exactly the variables with the history bit are historizing: the speed of P101 and
            // the level of T301.
            EXPECT_EQ(got[4].value, Value(Variant(v.access == 5))) << v.path;
            // A value rank of -1 means a scalar.
            EXPECT_EQ(got[5].value, Value(Variant(std::int32_t{-1}))) << v.path;
            EXPECT_EQ(got[6].value, Value(Variant(QualifiedName{2, name}))) << v.path;
            // The display name has no locale at all, while the descriptions carry an empty one.
            // The two are different values on the wire, so the comparison tells them apart.
            EXPECT_EQ(got[7].value, Value(Variant(LocalizedText{std::nullopt, name}))) << v.path;
        }
        co_await session->disconnect();
    });
}

// Packs a structure the way the server sends it inside a Variant, so that a test can compare whole
// values without decoding the answer.
Value extension_of(const auto& structure) {
    return Variant(opc_core::Box<opc_core::ExtensionObject>(ua::wire::to_extension(structure)));
}

TEST(SimPlantClient, InitialValuesAndPropertiesRead) {
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        // The checks below go by the position in this list, v[0] to v[11], so a new item belongs
        // at the end.
        const std::vector<ua::wire::ReadValueId> items{read_of(plant("Intake.P102.Running")), read_of(plant("Intake.P101.Running")),
             read_of(plant("Filtration.F202.Turbidity")), read_of(plant("Devices.RTU7.OutletFlow")),
             read_of(plant("Intake.P101.FaultCode.ValueAsText")), read_of(plant("Storage.T301.Volume.EngineeringUnits")),
             read_of(plant("Storage.T301.Volume.EURange")), read_of(plant("Intake.P101.FaultCode.EnumValues")),
             read_of(plant("Filtration.F201.RunHours")), read_of(plant("Devices.RTU7.Online")),
             read_of(plant("Dosing.DosingSetpoint"), attr::Description),
             read_of(plant("Intake.P101.Speed.EURange"), attr::BrowseName)};
        auto values = co_await session->read(items);
        EXPECT_TRUE(values && values->size() == 12);
        if (!values || values->size() != 12) co_return;
        const auto& v = *values;
        EXPECT_EQ(v[0].value, Value(Variant(false)));
        EXPECT_EQ(v[1].value, Value(Variant(true)));
        // The pump's state is 3 h old at start and its source clock 74 s behind.
        EXPECT_EQ(v[1].source_timestamp, datetime_ticks(start - 10'800'000 - 74'000));
        // A failed sensor still sends a value. The status with the Bad severity is what tells a
        // client not to use it.
        EXPECT_EQ(v[2].value, Value(Variant(0.0)));
        EXPECT_EQ(v[2].status, 0x808C0000u);
        EXPECT_EQ(v[3].value, Value(Variant(412.6)));
        EXPECT_EQ(v[3].status, 0x40900000u);
        // The station's value was already 372 s old at the start, and its source clock has no lag
        // of its own.
        EXPECT_EQ(v[3].source_timestamp, datetime_ticks(start - 372'000));
        EXPECT_EQ(v[4].value, Value(Variant(LocalizedText{std::string(), std::string("none")})));
        // The unit's number packs its three-letter code, one byte for each letter: M, T and Q are
        // 77, 84 and 81, which give 5,067,857.
        ua::wire::EUInformation eu{std::string("http://www.opcfoundation.org/UA/units/un/cefact"),
                                   ('M' << 16) | ('T' << 8) | 'Q', LocalizedText{std::string(), std::string("m³")},
                                   LocalizedText{std::string(), std::string()}};
        EXPECT_EQ(v[5].value, extension_of(eu));
        EXPECT_EQ(v[6].value, extension_of(ua::wire::Range{0, 2400}));
        // The pointer stays null when the value is absent or no array, and the test then fails
        // without using it.
        const auto* entries = v[7].value ? v[7].value->array() : nullptr;
        EXPECT_TRUE(entries && entries->values && entries->values->size() == 3);
        if (entries && entries->values && entries->values->size() == 3) {
            std::vector<std::int64_t> numbers;
            for (const auto& e : *entries->values) {
                const auto* box = std::get_if<opc_core::Box<opc_core::ExtensionObject>>(&e);
                // An element of another type is left out, so the list comes out short and the
                // comparison below fails.
                if (!box) continue;
                auto decoded = ua::wire::from_extension_as<ua::wire::EnumValueType>(**box);
                // -1 marks an entry that could not be decoded; no expected number is negative.
                numbers.push_back(decoded ? decoded->value : -1);
            }
            EXPECT_EQ(numbers, (std::vector<std::int64_t>{0, 12, 31}));
        }
        // The hours are a UInt32, and no full hour has passed since the start.
        EXPECT_EQ(v[8].value, Value(Variant(std::uint32_t{18342})));
        EXPECT_EQ(v[9].value, Value(Variant(false)));
        EXPECT_EQ(v[10].value, Value(Variant(LocalizedText{
                                   std::string(), std::string("Chlorine dosing setpoint. The controller limits it to 0.2-2.0 mg/L.")})));
        // A standard property keeps its browse name in namespace 0, although its NodeId lies in
        // the plant's namespace.
        EXPECT_EQ(v[11].value, Value(Variant(QualifiedName{0, std::string("EURange")})));
        co_await session->disconnect();
    });
}

// The server timestamps of the data changes one Publish carries for `handle`.
std::vector<std::int64_t> server_times(const ua::wire::PublishResponse& published, std::uint32_t handle) {
    std::vector<std::int64_t> out;
    // Notifications of another kind do not decode as data changes and are passed over. A change
    // without a server timestamp gives 0, which matches no expected time.
    for (const auto& data : published.notification_message.notification_data)
        if (auto list = ua::wire::from_extension_as<ua::wire::DataChangeNotification>(data))
            for (const auto& item : list->monitored_items)
                if (item.client_handle == handle) out.push_back(item.value.server_timestamp.value_or(0));
    return out;
}

TEST(SimPlantClient, ReadsAndSamplesGiveTheTimesStoredWithTheValue) {
    // A start between two 50 ms steps; the server's own clock is the machine's, years away.
    constexpr std::int64_t t0 = 1'700'000'000'037, step = 1'700'000'000'000;
    // The start is 37 ms past the grid, so a time taken from the start and one taken from a tick
    // can be told apart.
    sim_test::Bench bench(sim_test::test_options(), t0);
    using TS = ua::wire::TimestampsToReturn;
    struct Case {
        const char* path;
        TS timestamps;
        // An empty time means that the answer must not carry that timestamp.
        std::optional<std::int64_t> source, server;  // ms since 1970
    };
    // The pump's state is three hours old and the station's value 372 s. Both were stored with the
    // build and not by a tick, so they keep the odd 37 ms.
    const std::int64_t running = t0 - 10'800'000, station = t0 - 372'000;
    const std::vector<Case> cases{
        {"Intake.P101.Running", TS::Both, running - 74'000, running},
        {"Intake.P101.Running", TS::Source, running - 74'000, std::nullopt},
        {"Intake.P101.Running", TS::Server, std::nullopt, running},
        {"Intake.P101.Running", TS::Neither, std::nullopt, std::nullopt},
        {"Devices.RTU7.OutletFlow", TS::Both, station, station},
        {"Intake.P101.Speed", TS::Both, step - 74'000, step},  // pushed by the tick: on its 50 ms grid
        {"Storage.T301.Level", TS::Both, step, step},
    };
    // Turns an expected time into DateTime ticks and passes an empty one through, so one
    // comparison covers both.
    const auto ticks = [](std::optional<std::int64_t> ms) { return ms ? std::optional(datetime_ticks(*ms)) : std::nullopt; };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        for (const auto& c : cases) {
            std::vector<ua::wire::ReadValueId> items{read_of(plant(c.path))};
            // The second argument asks the server for both timestamps, one of them or neither; the
            // stored value is the same each time.
            auto read = co_await session->read(std::move(items), c.timestamps);
            EXPECT_TRUE(read && read->size() == 1) << c.path;
            if (!read || read->size() != 1) continue;
            const auto what = std::string(c.path) + " with timestamps " + std::to_string(static_cast<int>(c.timestamps));
            EXPECT_EQ((*read)[0].source_timestamp, ticks(c.source)) << what;
            EXPECT_EQ((*read)[0].server_timestamp, ticks(c.server)) << what;
        }

        // A sampled item sends the times of the values the tick stored, each on the tick's grid.
        constexpr std::uint32_t handle = 9;
        const auto sub = co_await sim_test::create_subscription(*session);
        EXPECT_EQ(co_await sim_test::monitor(*session, sub, plant("Intake.P101.MotorCurrent"), false, handle), 0u);
        std::vector<std::int64_t> seen;
        // Publishes until `count` stamps have come in, at most 40 times. Keep-alives bring none
        // and use up a try. The lambda is a coroutine that works on its captures by reference, so
        // it has to stay a named local while it is awaited.
        const auto publish_until = [&](std::size_t count) -> asio::awaitable<void> {
            for (int i = 0; i < 40 && seen.size() < count; ++i) {
                const auto published = co_await sim_test::publish(*session);
                EXPECT_TRUE(published);
                if (!published) co_return;
                for (auto t : server_times(*published, handle)) seen.push_back(t);
            }
        };
        // The item's first value must be received before the ticks begin, or the first tick could
        // replace it before it is sampled.
        co_await publish_until(1);
        // Each time falls to its 50 ms step: 1237 to 1200, 1263 to 1250 and 1348 to 1300. The
        // motor current has an interval of 50 ms, so it is due at all three.
        for (std::int64_t at : {step + 1237, step + 1263, step + 1348}) {
            bench.model().tick(bench.space(), at, false);
            // Waits for each stored value before the next tick overwrites it; otherwise one sample
            // could stand for two ticks.
            co_await publish_until(seen.size() + 1);
        }
        // The comparison is exact, so a repeated or skipped sample fails it as well.
        EXPECT_EQ(seen, (std::vector<std::int64_t>{datetime_ticks(step), datetime_ticks(step + 1200),
                                                   datetime_ticks(step + 1250), datetime_ticks(step + 1300)}));
        co_await session->disconnect();
    });
}

// Builds a write of the Value attribute with no status or timestamps of the client's own.
ua::wire::WriteValue write_of(const char* path, std::optional<Value> value, std::string range = {}) {
    ua::wire::WriteValue item{plant(path), attr::Value, {}, {}};
    item.value.value = std::move(value);
    // An empty text leaves the index range unset, which means the whole value.
    if (!range.empty()) item.index_range = std::move(range);
    return item;
}

TEST(SimPlantClient, SetpointWritesAreCheckedClampedAndReadBack) {
    sim_test::Bench bench;
    // Good_Clamped still counts as success: the write took place, with a limited value.
    constexpr std::uint32_t Good_Clamped = 0x00300000, Bad_OutOfRange = 0x803C0000;
    struct Case {
        const char* what;
        ua::wire::WriteValue item;
        std::uint32_t status;
        // Empty where there is nothing to compare, as for the measured value and the unknown node.
        std::optional<Value> read_back;  // of the same node after the write
    };
    // The cases run in this order on one plant, and each read-back builds on the writes before it.
    // Dosing goes from 5.0, held to 2.0, to 0.2, then from 0.01 back up to 0.2, and the refused
    // Float leaves that 0.2. The pump setpoint has no such clamp: 2500 lies beyond its range of
    // units and is stored as it is.
    const std::vector<Case> cases{
        {"above the dosing range", write_of("Dosing.DosingSetpoint", Variant(5.0)), Good_Clamped, Variant(2.0)},
        {"at the range's edge", write_of("Dosing.DosingSetpoint", Variant(0.2)), 0, Variant(0.2)},
        {"below the range", write_of("Dosing.DosingSetpoint", Variant(0.01)), Good_Clamped, Variant(0.2)},
        {"a Float", write_of("Dosing.DosingSetpoint", Variant(1.0f)), ua::status::Bad_TypeMismatch, Variant(0.2)},
        {"an Int32", write_of("Intake.P101.SpeedSetpoint", Variant(std::int32_t{1500})), ua::status::Bad_TypeMismatch,
         Variant(1460.0)},
        {"NaN", write_of("Intake.P101.SpeedSetpoint", Variant(std::nan(""))), Bad_OutOfRange, Variant(1460.0)},
        {"infinity", write_of("Intake.P102.SpeedSetpoint", Variant(HUGE_VAL)), Bad_OutOfRange, Variant(0.0)},
        {"beyond the EU range", write_of("Intake.P101.SpeedSetpoint", Variant(2500.0)), 0, Variant(2500.0)},
        {"an index range", write_of("Intake.P102.SpeedSetpoint", Variant(10.0), "1"), ua::status::Bad_IndexRangeInvalid,
         Variant(0.0)},
        {"a measured value", write_of("Intake.P101.Speed", Variant(1.0)), ua::status::Bad_NotWritable, {}},
        {"an unknown node", write_of("Intake.P101.Nothing", Variant(1.0)), ua::status::Bad_NodeIdUnknown, {}},
    };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        for (const auto& c : cases) {
            // Moves the bench's wall clock on, so that each write happens at a time of its own.
            sim_test::wall_ms += 1000;
            // One item per request, so each status is known before the next write goes out.
            const std::vector<ua::wire::WriteValue> items_2{c.item};
            auto written = co_await session->write(items_2);
            EXPECT_TRUE(written && written->size() == 1) << c.what;
            if (!written || written->size() != 1) continue;
            EXPECT_EQ((*written)[0], c.status) << c.what;
            // Skips the read where no value is expected; the status has been checked by then.
            if (!c.read_back) continue;
            const std::vector<ua::wire::ReadValueId> items_3{read_of(c.item.node_id)};
            auto read = co_await session->read(items_3);
            EXPECT_TRUE(read && read->size() == 1);
            if (read && read->size() == 1) {
                EXPECT_EQ((*read)[0].value, c.read_back) << c.what;
            }
        }
        co_await session->disconnect();
    });
    // A stored pump setpoint's source clock lies 74 s behind the server's; the model keeps its value.
    const auto& stored = bench.space().find(plant("Intake.P101.SpeedSetpoint"))->value;
    // 74,000 ms at 10,000 ticks each, so 740,000,000 ticks. Both stamps come from the last
    // accepted write, the one of 2500.
    EXPECT_EQ(*stored.server_timestamp - *stored.source_timestamp, 74'000 * 10'000);
    EXPECT_EQ(stored.status, 0u);
    // The written value lives in the address space, while the model's signal still answers 1460.
    // Ticks do not push setpoints, so the model does not overwrite the write.
    EXPECT_EQ(bench.model().signal(plant("Intake.P101.SpeedSetpoint"))->value_at(0, {}), 1460.0);
}

// Object and method are both named in the plant's namespace, and the caller gives the method's
// full path.
ua::wire::CallMethodRequest call_of(const std::string& object, const std::string& method, std::vector<Value> inputs = {}) {
    ua::wire::CallMethodRequest item;
    item.object_id = NodeId{2, object};
    item.method_id = NodeId{2, method};
    // With no inputs the argument list stays unset instead of being sent as an empty array.
    if (!inputs.empty()) item.input_arguments = std::move(inputs);
    return item;
}

TEST(SimPlantClient, PumpsAndBackwashesAnswerTheirMethods) {
    sim_test::Bench bench;
    using V = std::vector<Value>;
    // Takes the filter's short name: F201 gives the object Filtration.F201 and its method
    // Filtration.F201.StartBackwash.
    const auto backwash = [](const std::string& filter, V inputs) {
        return call_of("Filtration." + filter, "Filtration." + filter + ".StartBackwash", std::move(inputs));
    };
    struct Case {
        const char* what;
        ua::wire::CallMethodRequest item;
        std::uint32_t status;
        // One result for each argument when the arguments themselves were looked at; empty after a
        // success or a wrong number of arguments.
        std::vector<std::uint32_t> inputs;
        std::vector<Value> outputs;
    };
    const Variant yes(true);
    // The order matters, since all cases act on one plant. Stopping a stopped pump succeeds again.
    // Durations of 119 and 901 s are refused, while 120 is accepted here and 900 at the end, so
    // both limits belong to the range. F202 is refused because F201 is busy by then: its own
    // arguments are good, hence {0, 0}, and its duration may come as a UInt32.
    const std::vector<Case> cases{
        {"stop P101", call_of("Intake.P101", "Intake.P101.Stop"), 0, {}, {}},
        {"stop it again", call_of("Intake.P101", "Intake.P101.Stop"), 0, {}, {}},
        {"start with an argument", call_of("Intake.P102", "Intake.P102.Start", V{Variant(1.0)}),
         ua::status::Bad_TooManyArguments, {}, {}},
        {"a too short backwash", backwash("F201", V{Variant(std::uint16_t{119}), yes}), ua::status::Bad_InvalidArgument,
         {0x803C0000, 0}, {}},
        {"a too long backwash", backwash("F201", V{Variant(std::uint16_t{901}), yes}), ua::status::Bad_InvalidArgument,
         {0x803C0000, 0}, {}},
        {"an air scour that is no Boolean", backwash("F201", V{Variant(std::uint16_t{300}), Variant(opc_core::NullableString("yes"))}),
         ua::status::Bad_InvalidArgument, {0, ua::status::Bad_TypeMismatch}, {}},
        {"a duration that is text", backwash("F201", V{Variant(opc_core::NullableString("long")), yes}),
         ua::status::Bad_InvalidArgument, {ua::status::Bad_TypeMismatch, 0}, {}},
        {"one argument", backwash("F201", V{Variant(std::uint16_t{120})}), ua::status::Bad_ArgumentsMissing, {}, {}},
        {"three arguments", backwash("F201", V{Variant(std::uint16_t{120}), yes, yes}), ua::status::Bad_TooManyArguments,
         {}, {}},
        {"a backwash of F201", backwash("F201", V{Variant(std::uint16_t{120}), yes}), 0, {},
         {Variant(std::uint32_t{4182})}},
        {"F202 while F201 backwashes", backwash("F202", V{Variant(std::uint32_t{200}), Variant(false)}),
         ua::status::Bad_InvalidArgument, {0, 0}, {}},
        {"a method of another node", call_of("Intake.P101", "Intake.P101.Speed"), ua::status::Bad_MethodInvalid, {}, {}},
    };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        for (const auto& c : cases) {
            // Each case is a Call of its own, so its effect on the plant is complete before the
            // next one is sent.
            const std::vector<ua::wire::CallMethodRequest> items_4{c.item};
            auto results = co_await session->call(items_4);
            EXPECT_TRUE(results && results->size() == 1) << c.what;
            if (!results || results->size() != 1) continue;
            const auto& r = (*results)[0];
            EXPECT_EQ(r.status_code, c.status) << c.what;
            // Compared whole, so a result for an argument too many or too few fails too.
            EXPECT_EQ(r.input_argument_results, c.inputs) << c.what;
            EXPECT_EQ(r.output_arguments, c.outputs) << c.what;
        }
        // Read without a tick in between: the methods must have stored the new states themselves.
        const std::vector<ua::wire::ReadValueId> items_5{read_of(plant("Intake.P101.Running")),
                                             read_of(plant("Filtration.F201.BackwashActive")),
                                             read_of(plant("Filtration.F202.BackwashActive"))};
        auto after = co_await session->read(items_5);
        EXPECT_TRUE(after && after->size() == 3);
        if (after && after->size() == 3) {
            EXPECT_EQ((*after)[0].value, Value(Variant(false)));  // at once
            EXPECT_EQ((*after)[1].value, Value(Variant(true)));
            // The refused call must not have started anything on F202.
            EXPECT_EQ((*after)[2].value, Value(Variant(false)));
        }
        // The next due tick reads the stopped pump at 0; 120 s on, the backwash has ended.
        const std::int64_t slot = (sim_test::wall_ms / 1000 + 1) * 1000;
        // The slot is a whole second, where the 100 ms speed is due as well as the 50 ms current.
        // At slot + 50 the speed would not be pushed.
        bench.model().tick(bench.space(), slot, false);
        // The backwash is timed on the steady clock and not on the tick's time, which moves by
        // just 50 ms here. After 119,999 ms of its 120,000 it has to be still active.
        sim_test::steady_ms += 119'999;
        bench.model().tick(bench.space(), slot + 50, false);
        const std::vector<ua::wire::ReadValueId> items_6{read_of(plant("Intake.P101.Speed")), read_of(plant("Intake.P101.MotorCurrent")),
                                              read_of(plant("Filtration.F201.BackwashActive"))};
        // Awaited before the clock moves on, so that this answer shows the state one millisecond
        // before the end.
        auto during = co_await session->read(items_6);
        // The last millisecond completes the 120 s, and the tick after it stores the end of the
        // backwash.
        sim_test::steady_ms += 1;
        bench.model().tick(bench.space(), slot + 100, false);
        const std::vector<ua::wire::ReadValueId> items_7{read_of(plant("Filtration.F201.BackwashActive"))};
        auto ended = co_await session->read(items_7);
        EXPECT_TRUE(during && during->size() == 3 && ended && ended->size() == 1);
        if (during && during->size() == 3 && ended && ended->size() == 1) {
            EXPECT_EQ((*during)[0].value, Value(Variant(0.0)));
            // The motor current is a Float, so it is compared with a Float zero; a Double would be
            // a different Variant.
            EXPECT_EQ((*during)[1].value, Value(Variant(0.0f)));
            EXPECT_EQ((*during)[2].value, Value(Variant(true)));
            EXPECT_EQ((*ended)[0].value, Value(Variant(false)));
        }
        // The next backwash takes the next id.
        const std::vector<ua::wire::CallMethodRequest> items_8{backwash("F202", V{Variant(std::uint16_t{900}), Variant(false)})};
        // Accepted now because F201 has finished, and with the longest duration allowed.
        auto next = co_await session->call(items_8);
        EXPECT_TRUE(next && next->size() == 1);
        if (next && next->size() == 1) {
            // F201's backwash got 4182. The refusal of F202 after it took no id, so the next one
            // is 4183.
            EXPECT_EQ((*next)[0].output_arguments, (V{Variant(std::uint32_t{4183})}));
        }
        co_await session->disconnect();
    });
}

}  // namespace
