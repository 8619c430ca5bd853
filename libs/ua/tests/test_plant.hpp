// A small plant for our server in tests and benchmarks: 100 Doubles ("Double.i" = i + 0.5), a
// writable setpoint that refuses values out of 0..100, a read-only and a locked variable, an
// Int32 array, an "Add" method of two Doubles, a variable with a raw history of ten samples, and
// a folder of 25 children for paging. Its namespace URI matches node-opcua's test server, so the
// same peer scripts read either.
#pragma once

#include <ua/server/node_manager.hpp>
#include <ua/server/service_config.hpp>

#include <string>
#include <vector>

namespace ua_test {

// Nodes exist only after `init`, which takes the namespace index that every id here is built from.
// Reads are served from the address space it fills; writes, calls and history reads come to the
// overrides below. `writes` and `callers` grow over the plant's life and are not cleared here, so
// a test that shares one plant between steps has to count from where it stands.
class TestPlant : public ua::server::NodeManager {
public:
    static constexpr const char* uri = "urn:halvex:peer:session";
    static constexpr std::int64_t history_start = 133'485'408'000'000'000;  // 2024-01-01, DateTime ticks
    static constexpr std::int64_t history_step = 10'000'000;                 // one second

    // Stays 0 until `init` registers the namespace. `owns_node` checks for that 0, or a plant not
    // yet set up would claim the standard nodes of namespace 0.
    std::uint16_t ns = 0;
    // Refused values are in here too: an item is appended before it is checked.
    std::vector<ua::wire::WriteValue> writes;  // what reached the write callback
    // One entry per item, so a request with three calls adds the same user three times, and a call
    // refused for missing arguments still counts.
    std::vector<std::string> callers;          // the user of every call

    std::string_view name() const override { return "test plant"; }
    bool owns_node(const opc_core::NodeId& node) const override { return node.namespace_index == ns && ns != 0; }

    // Ids are strings in the plant's namespace. Before `init` this would name a node of namespace
    // 0.
    opc_core::NodeId node(std::string id) const { return {ns, std::move(id)}; }

    void init(ua::server::AddressSpace& space) override {
        using namespace ua::server;
        // Has to come first: ids and browse names below all take `ns`.
        ns = space.register_namespace(uri);
        // The folder goes in before its children, so each later `node("Plant")` names a node that
        // is already in the space.
        add(space, object("Plant", id::FolderType), ns0(85), id::Organizes);
        for (int i = 0; i < 100; ++i)
            add(space, variable("Double." + std::to_string(i), opc_core::Variant(i + 0.5), 11, access::CurrentRead),
                node("Plant"), id::HasComponent);
        add(space, variable("Setpoint", opc_core::Variant(20.0), 11, access::CurrentRead | access::CurrentWrite),
            node("Plant"), id::HasComponent);
        add(space, variable("ReadOnly", opc_core::Variant(1.0), 11, access::CurrentRead), node("Plant"),
            id::HasComponent);
        // Made like a writable variable; the next step then narrows only the user's level. Node
        // and user access thus differ for this one, where `variable` sets them equal.
        auto locked = variable("Locked", opc_core::Variant(2.0), 11, access::CurrentRead | access::CurrentWrite);
        locked.user_access_level = access::CurrentRead;
        add(space, std::move(locked), node("Plant"), id::HasComponent);
        // With 0 for the access, neither the node nor the user has the read or the write bit.
        auto hidden = variable("Hidden", opc_core::Variant(3.0), 11, 0);
        add(space, std::move(hidden), node("Plant"), id::HasComponent);
        std::vector<opc_core::Variant> numbers;
        // The elements are 1 to 10, so element and index differ by one: index 0 holds 1.
        for (std::int32_t i = 1; i <= 10; ++i) numbers.emplace_back(i);
        auto array = variable("Array", opc_core::VariantArray{opc_core::BuiltinType::Int32, numbers, std::nullopt}, 6,
                              access::CurrentRead | access::CurrentWrite);
        // Rank 1 declares a one-dimensional array; `variable` leaves the rank at the node's
        // default.
        array.value_rank = 1;
        add(space, std::move(array), node("Plant"), id::HasComponent);
        // The current value 9.0 equals the newest sample that `history_read` produces, the one
        // with index 9.
        auto history = variable("History", opc_core::Variant(9.0), 11, access::CurrentRead | access::HistoryRead);
        history.historizing = true;
        add(space, std::move(history), node("Plant"), id::HasComponent);
        add_method(space);
        add(space, object("Many", id::FolderType), node("Plant"), id::Organizes);
        for (int i = 0; i < 25; ++i)
            add(space, variable("Many." + std::to_string(i), opc_core::Variant(double(i)), 11, access::CurrentRead),
                node("Many"), id::Organizes);
    }

    // Gives one status per item, in the order of the items. A refused item does not stop the ones
    // after it, so a request can be partly applied.
    std::vector<std::uint32_t> write(const ua::server::RequestContext&, ua::server::AddressSpace& space,
                                     std::span<const ua::wire::WriteValue> items) override {
        std::vector<std::uint32_t> out;
        for (const auto& item : items) {
            writes.push_back(item);
            // `value` is set only when the written value is a single double. An array or a scalar
            // of another type leaves it null and is refused below.
            const auto* scalar = item.value.value->scalar();
            const double* value = scalar ? std::get_if<double>(scalar) : nullptr;
            // Another type for the setpoint gets the same status as a write to another node: an
            // Int32 50 is answered with Bad_NotWritable, not with a type mismatch.
            if (item.node_id != node("Setpoint") || !value) {
                // Both ends of the range are allowed: 0 and 100 are stored, 100.5 and -0.1 are
                // refused and leave the old setpoint in place.
                out.push_back(ua::status::Bad_NotWritable);
            } else if (*value < 0 || *value > 100) {
                out.push_back(0x803C0000);  // Bad_OutOfRange
            } else {
                // The whole data value replaces the old one, so the source timestamp set by
                // `variable` gives way to whatever the write carried.
                space.find(item.node_id)->value = item.value;
                out.push_back(ua::status::Good);
            }
        }
        return out;
    }

    std::vector<ua::wire::CallMethodResult> call(const ua::server::RequestContext& context, ua::server::AddressSpace&,
                                                 std::span<const ua::wire::CallMethodRequest> items) override {
        std::vector<ua::wire::CallMethodResult> out;
        for (const auto& item : items) {
            callers.push_back(context.user);
            ua::wire::CallMethodResult result;
            // The count is checked before the types, so this result has no per-argument entries.
            if (item.inputs().size() < 2) {
                result.status_code = ua::status::Bad_ArgumentsMissing;
                out.push_back(std::move(result));
                continue;
            }
            double sum = 0;
            // The loop goes on after a wrong argument, so the caller learns about each of them.
            // For (1.5, "x") the entries are Good and Bad_TypeMismatch, the call is
            // Bad_InvalidArgument and there is no output; (1.5, 2.0) gives 3.5.
            for (const auto& argument : item.inputs()) {
                const auto* scalar = argument.scalar();
                const double* value = scalar ? std::get_if<double>(scalar) : nullptr;
                result.input_argument_results.push_back(value ? ua::status::Good : ua::status::Bad_TypeMismatch);
                if (value) sum += *value;
                else result.status_code = ua::status::Bad_InvalidArgument;
            }
            // Relies on a new result starting out as Good, since only the failures above set the
            // status. The per-argument entries are dropped on success, as they are of use only to
            // explain a refusal.
            if (result.status_code == ua::status::Good) {
                result.input_argument_results.clear();
                result.output_arguments.push_back(opc_core::Variant(sum));
            }
            out.push_back(std::move(result));
        }
        return out;
    }

    // Ten samples, one a second from `history_start`, value = index; pages of NumValuesPerNode
    // with the next index as the continuation point.
    ua::wire::HistoryReadResult history_read(const ua::server::RequestContext&, ua::server::AddressSpace&,
                                             const ua::wire::ReadRawModifiedDetails& details,
                                             const ua::wire::HistoryReadValueId& item,
                                             ua::wire::TimestampsToReturn) override {
        ua::wire::HistoryReadResult result;
        if (item.node_id != node("History")) {
            result.status_code = ua::status::Bad_HistoryOperationUnsupported;
            return result;
        }
        std::size_t from = 0;
        // The continuation point is a single byte, enough for ten samples. Without one, or with an
        // empty one, reading starts at the first sample of the range.
        if (item.continuation_point && !item.continuation_point->empty()) from = (*item.continuation_point)[0];
        ua::wire::HistoryData data;
        // Counts the samples inside the time range, not all ten: when the range starts at sample
        // 3, that sample has index 0. A continuation point therefore fits only a request with the
        // same range.
        std::size_t index = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            const std::int64_t t = history_start + static_cast<std::int64_t>(i) * history_step;
            // Both ends are inclusive, and an end time of 0 leaves the range open.
            if (t < details.start_time.ticks || (details.end_time.ticks != 0 && t > details.end_time.ticks)) continue;
            // After this step `index` is already one past the current sample, which is why the
            // continuation point below takes `index - 1`.
            if (index++ < from) continue;
            // Tested only when a further sample is at hand, so a last page that is exactly full
            // gets no continuation point. With 4 per node the pages are 0-3 (point 4), 4-7 (point
            // 8) and 8-9 (none). A limit of 0 means no limit.
            if (details.num_values_per_node != 0 && data.data_values.size() == details.num_values_per_node) {
                result.continuation_point = opc_core::ByteString{static_cast<std::uint8_t>(index - 1)};
                break;
            }
            opc_core::DataValue value;
            value.value = opc_core::Value(opc_core::Variant(double(i)));
            value.source_timestamp = t;
            data.data_values.push_back(std::move(value));
        }
        // A range without samples still returns history data, with an empty list.
        result.history_data = ua::wire::to_extension(data);
        return result;
    }

private:
    // The one string serves as node id, browse name and display name, so tests can look a node up
    // by any of them.
    ua::server::Node object(const std::string& id, std::uint32_t type) {
        ua::server::Node n;
        n.id = node(id);
        n.node_class = ua::wire::NodeClass::Object;
        n.browse_name = {ns, id};
        n.display_name = {std::nullopt, id};
        n.references.push_back({ua::server::ns0(ua::server::id::HasTypeDefinition), ua::server::ns0(type), true});
        return n;
    }

    // Both access levels start equal; a caller that wants them apart changes the returned node.
    // The source timestamp is a constant, so a first read does not depend on the clock.
    ua::server::Node variable(const std::string& id, opc_core::Value value, std::uint32_t type, std::uint8_t access) {
        ua::server::Node n;
        n.id = node(id);
        n.node_class = ua::wire::NodeClass::Variable;
        n.browse_name = {ns, id};
        n.display_name = {std::nullopt, id};
        n.value.value = std::move(value);
        n.value.source_timestamp = history_start;
        n.data_type = ua::server::ns0(type);
        n.access_level = n.user_access_level = access;
        n.references.push_back({ua::server::ns0(ua::server::id::HasTypeDefinition),
                                ua::server::ns0(ua::server::id::BaseDataVariableType), true});
        return n;
    }

    void add(ua::server::AddressSpace& space, ua::server::Node n, const opc_core::NodeId& parent, std::uint32_t ref) {
        // Copied out first, because the node is moved into the space before the reference is made.
        const auto id = n.id;
        space.insert(std::move(n));
        space.add_reference(parent, ua::server::ns0(ref), id);
    }

    void add_method(ua::server::AddressSpace& space) {
        ua::server::Node method;
        method.id = node("Add");
        method.node_class = ua::wire::NodeClass::Method;
        method.browse_name = {ns, std::string("Add")};
        method.display_name = {std::nullopt, std::string("Add")};
        method.executable = method.user_executable = true;
        add(space, std::move(method), node("Plant"), ua::server::id::HasComponent);
        std::vector<opc_core::Variant> arguments;
        // Each argument description is wrapped as an extension object, the form in which a
        // method's arguments are listed. The rank -1 marks a scalar.
        for (const char* name : {"a", "b"}) {
            ua::wire::Argument argument{std::string(name), ua::server::ns0(11), -1, {}, {}};
            arguments.emplace_back(opc_core::Box<opc_core::ExtensionObject>(ua::wire::to_extension(argument)));
        }
        ua::server::Node inputs;
        inputs.id = node("Add.InputArguments");
        inputs.node_class = ua::wire::NodeClass::Variable;
        // The name belongs to namespace 0, unlike the plant's own names: clients find a method's
        // arguments by this standard browse name.
        inputs.browse_name = {0, std::string("InputArguments")};
        inputs.display_name = {std::nullopt, std::string("InputArguments")};
        inputs.value.value = opc_core::VariantArray{opc_core::BuiltinType::ExtensionObject, arguments, std::nullopt};
        inputs.data_type = ua::server::ns0(296);
        inputs.value_rank = 1;
        // Has to agree with the two names above and with the minimum of two that `call` asks for.
        inputs.array_dimensions = {2};
        add(space, std::move(inputs), node("Add"), ua::server::id::HasProperty);
        // Leaves both executable flags at the node's defaults, where "Add" sets them to true, and
        // has no arguments.
        ua::server::Node off;
        off.id = node("Disabled");
        off.node_class = ua::wire::NodeClass::Method;
        off.browse_name = {ns, std::string("Disabled")};
        add(space, std::move(off), node("Plant"), ua::server::id::HasComponent);
    }
};

}  // namespace ua_test
