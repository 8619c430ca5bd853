// Builds the debug shape of every command and payload type, field by field in declaration order.
#include <opc_engine/engine/debug_text.hpp>

#include <opc_engine/engine/debug_tree.hpp>

#include <opc_core/codec/text/value.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <concepts>

namespace opc_engine::engine {
namespace {

using debug::Node;
using Fields = std::vector<debug::Field>;

// A const char* would land here too, since a pointer converts to bool more readily than to
// std::string. Text must therefore be passed as a std::string, or a literal would print as true.
Node node(bool v) { return debug::leaf(v ? "true" : "false"); }
// Without this template an int would fit the bool, double and float overloads equally well and the
// call would not compile. Signed and unsigned types widen separately, so -1 stays -1 and the
// largest 64-bit unsigned value does not turn negative.
template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
Node node(I v) {
    // Widened so that 8-bit values print as numbers, not characters.
    if constexpr (std::is_signed_v<I>) return debug::leaf(std::to_string(static_cast<long long>(v)));
    else return debug::leaf(std::to_string(static_cast<unsigned long long>(v)));
}
Node node(double v) { return debug::leaf(debug::float_text(v)); }
// Hands the float on without widening it first: as a double, 0.1f is 0.10000000149011612, which is
// not what was entered.
Node node(float v) { return debug::leaf(debug::float_text(v)); }
Node node(const std::string& v) { return debug::leaf(debug::quoted(v)); }
Node node(const std::filesystem::path& v) { return debug::leaf(debug::quoted(v.string())); }
// The ids carry their type's name, so that connection 7 and request 7 can be told apart in the
// text.
Node node(ConnId v) { return debug::wrapper("ConnId", node(v.value)); }
Node node(RequestId v) { return debug::wrapper("RequestId", node(v.value)); }
Node node(SubId v) { return debug::wrapper("SubId", node(v.value)); }
Node node(ItemHandle v) { return debug::wrapper("ItemHandle", node(v.value)); }
// These declarations must stand before the template bodies below. A template finds an overload in
// this unnamed namespace only if it was declared earlier, because argument-dependent lookup does
// not search here. A new type that is used inside an optional, vector, pair or Box therefore needs
// its declaration in this list; a definition further down is not enough. They also let the types
// refer to one another, as a Value holds a Variant and a Variant can hold a DataValue.
Node node(const opc_core::Guid& g);
Node node(const opc_core::NodeId& id);
// Exact types only: a Variant or a Value would otherwise take half the model by conversion.
template <std::same_as<opc_core::Value> V>
Node node(const V& value);
template <std::same_as<opc_core::Variant> V>
Node node(const V& variant);
template <class T>
Node node(const std::optional<T>& v);
template <class T>
Node node(const std::vector<T>& items);
template <class A, class B>
Node node(const std::pair<A, B>& p);
template <class T>
Node node(const opc_core::Box<T>& boxed);
Node node(const opc_core::DataValue& value);
Node node(const opc_core::DiagnosticInfo& info);
Node node(const opc_core::VariantArray& array);
Node node(const opc_core::ExpandedNodeId& id);
Node node(const opc_core::ExtensionObject& object);
Node node(opc_core::DateTime t);
Node node(Fault f);
Node node(EventField f);
Node node(Aggregate a);
Node node(const ItemRequest& i);
Node node(const ItemChange& i);
Node structure_node(const opc_core::Structure& s);

// Presence stays visible: an optional holding 0 prints as Some around 0, an empty one as None.
// Nested optionals get one Some for each level.
template <class T>
Node node(const std::optional<T>& v) {
    return v ? debug::wrapper("Some", node(*v)) : debug::leaf("None");
}
// Elements keep their order, and each goes through its own overload, so nested vectors become
// nested lists. An empty vector gives an empty list, not None.
template <class T>
Node node(const std::vector<T>& items) {
    std::vector<Node> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(node(item));
    return debug::list(std::move(out));
}
template <class A, class B>
Node node(const std::pair<A, B>& p) {
    return debug::tuple({node(p.first), node(p.second)});
}
// The box leaves no trace in the text; the content prints as if it were held directly.
template <class T>
Node node(const opc_core::Box<T>& boxed) {
    return node(*boxed);
}

// The last part is copied into a vector so that it prints as a list of numbers through the vector
// overload.
Node node(const opc_core::Guid& g) {
    return debug::record("Guid", {{"data1", node(g.data1)},
                                  {"data2", node(g.data2)},
                                  {"data3", node(g.data3)},
                                  {"data4", node(std::vector<std::uint8_t>(g.data4.begin(), g.data4.end()))}});
}

// Naming the alternative keeps identifiers apart that would look alike, such as the number 85 and
// the string "85". There is no catch-all lambda, so a new identifier kind does not compile until
// it gets a branch here.
Node node(const opc_core::NodeId& id) {
    Node identifier = std::visit(hvx_core::overloaded{
                                     [](std::uint32_t n) { return debug::wrapper("Numeric", node(n)); },
                                     [](const std::string& s) { return debug::wrapper("String", node(s)); },
                                     [](const opc_core::Guid& g) { return debug::wrapper("Guid", node(g)); },
                                     [](const opc_core::ByteString& b) { return debug::wrapper("Opaque", node(b)); },
                                 },
                                 id.identifier);
    return debug::record("NodeId", {{"namespace", node(id.namespace_index)}, {"identifier", std::move(identifier)}});
}

Node node(const opc_core::ExpandedNodeId& id) {
    return debug::record("ExpandedNodeId", {{"node_id", node(id.node_id)},
                                            {"namespace_uri", node(id.namespace_uri)},
                                            {"server_index", node(id.server_index)}});
}

// Returns the record without a wrapper, so the caller decides: an ExtensionObject adds one to name
// its body kind, a Variant does not. Field values go back through node, so a structure inside a
// structure is printed to its full depth.
Node structure_node(const opc_core::Structure& s) {
    std::vector<Node> fields;
    for (const auto& f : s.fields) fields.push_back(debug::tuple({node(f.name), node(f.value)}));
    return debug::record("Structure", {{"type_name", node(s.type_name)}, {"fields", debug::list(std::move(fields))}});
}

// An object without a body prints the same None as an empty optional.
Node node(const opc_core::ExtensionObject& object) {
    Node body = std::visit(hvx_core::overloaded{
                               [](const opc_core::ExtensionObject::NoBody&) { return debug::leaf("None"); },
                               [](const opc_core::Structure& s) { return debug::wrapper("Structure", structure_node(s)); },
                               [](const opc_core::ExtensionObject::Binary& b) { return debug::wrapper("Binary", node(b.bytes)); },
                               [](const opc_core::ExtensionObject::Xml& x) { return debug::wrapper("Xml", node(x.text)); },
                           },
                           object.body);
    return debug::record("ExtensionObject", {{"type_id", node(object.type_id)}, {"body", std::move(body)}});
}

// The inner diagnostic info leads back to this function, and the recursion ends at the level that
// has none.
Node node(const opc_core::DiagnosticInfo& info) {
    return debug::record("DiagnosticInfo", {{"symbolic_id", node(info.symbolic_id)},
                                            {"namespace_uri", node(info.namespace_uri)},
                                            {"localized_text", node(info.localized_text)},
                                            {"locale", node(info.locale)},
                                            {"additional_info", node(info.additional_info)},
                                            {"inner_status_code", node(info.inner_status_code)},
                                            {"inner_diagnostic_info", node(info.inner_diagnostic_info)}});
}

// Absent parts print as None, so a missing status can be told from a status of 0, although other
// code may treat both alike.
Node node(const opc_core::DataValue& value) {
    return debug::record("DataValue", {{"value", node(value.value)},
                                       {"status", node(value.status)},
                                       {"source_timestamp", node(value.source_timestamp)},
                                       {"source_picoseconds", node(value.source_picoseconds)},
                                       {"server_timestamp", node(value.server_timestamp)},
                                       {"server_picoseconds", node(value.server_picoseconds)}});
}

// Gives only the content of a variant; the name of its type is added by the caller. That is why a
// StatusCode and an XmlElement are reduced to their code and text here, whereas a DateTime keeps a
// wrapper of its own.
Node payload(const opc_core::Variant& variant) {
    using namespace opc_core;
    // The lambdas with an exact type win over the generic one at the end, which passes the other
    // alternatives to their node overload. A new alternative without such an overload fails to
    // compile or, if it converts, lands in another type's overload, so check where it ends up.
    return std::visit(
        hvx_core::overloaded{
            [](const NullableString& s) { return node(s); },
            [](const NullableByteString& b) { return node(b); },
            [](const DateTime& t) { return debug::wrapper("DateTime", node(t.ticks)); },
            [](const StatusCode& s) { return node(s.code); },
            [](const XmlElement& x) { return node(x.text); },
            [](const QualifiedName& q) {
                return debug::record("QualifiedName", {{"namespace_index", node(q.namespace_index)}, {"name", node(q.name)}});
            },
            [](const LocalizedText& t) {
                return debug::record("LocalizedText", {{"locale", node(t.locale)}, {"text", node(t.text)}});
            },
            [](const Structure& s) { return structure_node(s); },
            [](const auto& other) { return node(other); },
        },
        static_cast<const VariantData&>(variant));
}

// The order of the tests matters. A builtin scalar is wrapped in its type name, for instance Int32
// around 5, so that equal numbers of different types differ in the text. A structure names itself
// and gets no second name. What is left is printed as Array, so a further kind of variant would
// need its own test before the last line.
template <std::same_as<opc_core::Variant> V>
Node node(const V& variant) {
    using opc_core::codec::text::builtin_type_name;
    if (auto type = variant.builtin_type()) return debug::wrapper(std::string(builtin_type_name(*type)), payload(variant));
    if (variant.index() == opc_core::structure_kind) return payload(variant);  // prints as Structure { .. }
    return debug::wrapper("Array", payload(variant));
}

// The element type is printed even when there are no values, so an empty or null array still tells
// what it would hold. The values go through the vector overload and are not shortened, so a large
// array makes a long text.
Node node(const opc_core::VariantArray& array) {
    return debug::record("VariantArray",
                         {{"element_type", debug::leaf(std::string(opc_core::codec::text::builtin_type_name(array.element_type)))},
                          {"values", node(array.values)},
                          {"dimensions", node(array.dimensions)}});
}

// A value that is neither scalar nor array prints as Null, which differs from the None of an
// absent optional: Some around Null means that a value is there and is null.
template <std::same_as<opc_core::Value> V>
Node node(const V& value) {
    if (const auto* scalar = value.scalar()) return debug::wrapper("Scalar", node(*scalar));
    if (const auto* array = value.array()) return debug::wrapper("Array", node(*array));
    return debug::leaf("Null");
}

Node node(Fault f) { return debug::leaf(std::string(fault_name(f))); }
Node node(EventField f) { return debug::leaf(std::string(event_field_name(f))); }
Node node(Aggregate a) { return debug::leaf(std::string(aggregate_name(a))); }
// Shows the raw tick count and not a calendar date, so two times that are one tick apart print
// differently.
Node node(opc_core::DateTime t) { return debug::wrapper("DateTime", node(t.ticks)); }

Node node(const EventFilter& f) {
    return debug::record("EventFilter", {{"fields", node(f.fields)}, {"of_types", node(f.of_types)}});
}

// The wrapper type is not shown; the record's name, Raw or Processed, tells which kind of read it
// is. With no catch-all here, a new kind has to be added before this compiles.
Node node(const HistoryDetails& details) {
    return std::visit(hvx_core::overloaded{
                          [](const RawDetails& r) {
                              return debug::record("Raw", {{"start", node(r.start)},
                                                           {"end", node(r.end)},
                                                           {"max_values", node(r.max_values)},
                                                           {"return_bounds", node(r.return_bounds)}});
                          },
                          [](const ProcessedDetails& p) {
                              return debug::record("Processed", {{"start", node(p.start)},
                                                                 {"end", node(p.end)},
                                                                 {"interval_ms", node(p.interval_ms)},
                                                                 {"aggregate", node(p.aggregate)}});
                          },
                      },
                      details);
}

// A cursor repeats the whole read it continues, with node and details, so the text of a
// HistoryReadNext can be understood without the command that began the read.
Node node(const HistoryCursor& c) {
    return debug::record("HistoryCursor", {{"node", node(c.node)},
                                           {"details", node(c.details)},
                                           {"continuation_point", node(c.continuation_point)}});
}

Node node(const ItemRequest& i) {
    return debug::record("ItemRequest", {{"handle", node(i.handle)},
                                         {"node", node(i.node)},
                                         {"display_name", node(i.display_name)},
                                         {"sampling_ms", node(i.sampling_ms)},
                                         {"queue_size", node(i.queue_size)}});
}

Node node(const ItemChange& i) {
    return debug::record("ItemChange",
                         {{"handle", node(i.handle)}, {"sampling_ms", node(i.sampling_ms)}, {"queue_size", node(i.queue_size)}});
}

Node node(const SimControl& c) {
    // The faults are loaded once, so the printed set is one snapshot even if a fault is switched
    // while the text is being built.
    return debug::record("SimControl", {{"url", node(c.url)},
                                        {"faults", debug::wrapper("FaultSet", node(c.faults.load().shown()))}});
}

// A null pointer prints None, but a set one prints the control directly, without the Some that an
// optional would add.
Node node(const std::shared_ptr<SimControl>& c) { return c ? node(*c) : debug::leaf("None"); }

// The enumerator's value is the index into the table, so 1 gives Basic256Sha256. The names must
// stay in the enumerators' numeric order, and a new policy needs its name at the matching
// position.
Node node(SecurityPolicy p) {
    static constexpr const char* names[] = {"None", "Basic256Sha256", "Basic128Rsa15", "Basic256",
                                            "Aes128Sha256RsaOaep", "Aes256Sha256RsaPss"};
    return debug::leaf(names[static_cast<std::size_t>(p)]);
}
// Indexed like the policies above: the enumerator's value picks the name, so both lists must
// change together.
Node node(SecurityMode m) {
    static constexpr const char* names[] = {"None", "Sign", "SignAndEncrypt"};
    return debug::leaf(names[static_cast<std::size_t>(m)]);
}

// Stands in for a secret with a fixed text, so neither its length nor whether it is empty shows.
// The node is built on first use and shared after that; callers get a reference and put a copy
// into their record.
const Node& masked() {
    static const Node stars = debug::leaf(debug::quoted("*****"));
    return stars;
}

// The password and the passphrase are never read here; masked() takes their place. User name and
// file paths are printed as they are. A secret added to an identity must be given masked() as
// well, because node would print it in full.
Node node(const UserIdentity& identity) {
    return std::visit(hvx_core::overloaded{
                          [](const UserIdentity::Anonymous&) { return debug::leaf("Anonymous"); },
                          [](const UserIdentity::UserName& u) {
                              return debug::record("UserName", {{"user", node(u.user)}, {"password", masked()}});
                          },
                          [](const UserIdentity::Certificate& c) {
                              return debug::record("Certificate", {{"cert_path", node(c.cert_path)},
                                                                   {"key_path", node(c.key_path)},
                                                                   {"passphrase", masked()}});
                          },
                      },
                      identity.value);
}

Node node(const AdvancedSettings& a) {
    return debug::record("AdvancedSettings", {{"session_timeout_ms", node(a.session_timeout_ms)},
                                              {"request_timeout_ms", node(a.request_timeout_ms)},
                                              {"publishing_ms", node(a.publishing_ms)},
                                              {"keep_alive_count", node(a.keep_alive_count)},
                                              {"lifetime_count", node(a.lifetime_count)},
                                              {"locale_ids", node(a.locale_ids)},
                                              {"max_message_size", node(a.max_message_size)},
                                              {"channel_lifetime_ms", node(a.channel_lifetime_ms)},
                                              {"reconnect_initial_ms", node(a.reconnect_initial_ms)},
                                              {"reconnect_max_ms", node(a.reconnect_max_ms)}});
}

// The identity goes through its own overload, so the masking also covers Connect, TestConnect and
// the debug_text of a profile. The other fields, the endpoint URL among them, are printed as
// entered.
Node node(const ConnectionProfile& p) {
    return debug::record("ConnectionProfile", {{"name", node(p.name)},
                                               {"endpoint_url", node(p.endpoint_url)},
                                               {"policy", node(p.policy)},
                                               {"mode", node(p.mode)},
                                               {"identity", node(p.identity)},
                                               {"keep_typed_host", node(p.keep_typed_host)},
                                               {"advanced", node(p.advanced)}});
}

// Each command kind as a record of its fields.
struct CommandNode {
    // The name of the command being printed, set once by debug_text. The operators below only list
    // fields, so none of them repeats its command's name. A command kind that has no operator here
    // stops std::visit from compiling, but a field left out of an operator goes unnoticed.
    std::string name;
    Node operator()(const Connect& c) const { return rec({{"conn", node(c.conn)}, {"profile", node(c.profile)}}); }
    Node operator()(const TestConnect& c) const { return rec({{"conn", node(c.conn)}, {"profile", node(c.profile)}}); }
    Node operator()(const PersistTestTrust& c) const { return rec({{"thumbprint_sha1", node(c.thumbprint_sha1)}}); }
    Node operator()(const Disconnect& c) const { return rec({{"conn", node(c.conn)}}); }
    Node operator()(const Browse& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"node", node(c.node)}});
    }
    Node operator()(const Read& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"nodes", node(c.nodes)}, {"attributes", node(c.attributes)}});
    }
    Node operator()(const BrowseReferences& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"node", node(c.node)}});
    }
    // Each item is printed in full through the ItemRequest overload, so the text grows with the
    // number of items.
    Node operator()(const CreateSubscription& c) const {
        return rec({{"conn", node(c.conn)},
                    {"sub", node(c.sub)},
                    {"publishing_ms", node(c.publishing_ms)},
                    {"items", node(c.items)},
                    {"keep_alive_count", node(c.keep_alive_count)},
                    {"lifetime_count", node(c.lifetime_count)}});
    }
    Node operator()(const AddItems& c) const { return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}, {"items", node(c.items)}}); }
    Node operator()(const RemoveItems& c) const { return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}, {"items", node(c.items)}}); }
    Node operator()(const ModifyItems& c) const { return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}, {"items", node(c.items)}}); }
    Node operator()(const ModifySubscription& c) const {
        return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}, {"publishing_ms", node(c.publishing_ms)}});
    }
    Node operator()(const DeleteSubscription& c) const { return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}}); }
    Node operator()(const SetPublishing& c) const {
        return rec({{"conn", node(c.conn)}, {"sub", node(c.sub)}, {"enabled", node(c.enabled)}});
    }
    // The value to be written appears in full and unmasked, whatever it contains; the same holds
    // for the inputs of Call.
    Node operator()(const Write& c) const {
        return rec({{"conn", node(c.conn)},
                    {"request", node(c.request)},
                    {"node", node(c.node)},
                    {"value", node(c.value)},
                    {"index_range", node(c.index_range)},
                    {"read_back", node(c.read_back)}});
    }
    Node operator()(const Call& c) const {
        return rec({{"conn", node(c.conn)},
                    {"request", node(c.request)},
                    {"object", node(c.object)},
                    {"method", node(c.method)},
                    {"inputs", node(c.inputs)}});
    }
    Node operator()(const ReadMethodArguments& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"method", node(c.method)}});
    }
    Node operator()(const HistoryReadRaw& c) const {
        return rec({{"conn", node(c.conn)},
                    {"request", node(c.request)},
                    {"node", node(c.node)},
                    {"start", node(c.start)},
                    {"end", node(c.end)},
                    {"max_values", node(c.max_values)},
                    {"return_bounds", node(c.return_bounds)}});
    }
    // Lists the fields flat, as the command holds them, while a cursor for the same kind of read
    // nests them under details.
    Node operator()(const HistoryReadProcessed& c) const {
        return rec({{"conn", node(c.conn)},
                    {"request", node(c.request)},
                    {"node", node(c.node)},
                    {"start", node(c.start)},
                    {"end", node(c.end)},
                    {"interval_ms", node(c.interval_ms)},
                    {"aggregate", node(c.aggregate)}});
    }
    Node operator()(const HistoryReadNext& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"cursor", node(c.cursor)}});
    }
    Node operator()(const HistoryRelease& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"cursor", node(c.cursor)}});
    }
    Node operator()(const GetEndpoints& c) const { return rec({{"request", node(c.request)}, {"url", node(c.url)}}); }
    Node operator()(const TrustCertificate& c) const { return rec({{"conn", node(c.conn)}, {"permanent", node(c.permanent)}}); }
    Node operator()(const RejectCertificate& c) const { return rec({{"conn", node(c.conn)}}); }
    Node operator()(const ForgetRejected& c) const { return rec({{"thumbprint_sha1", node(c.thumbprint_sha1)}}); }
    // Has no fields, so an empty list leaves just the command's name.
    Node operator()(const RenewOwnCertificate&) const { return rec({}); }
    Node operator()(const CreateEventSubscription& c) const {
        return rec({{"conn", node(c.conn)},
                    {"sub", node(c.sub)},
                    {"notifier", node(c.notifier)},
                    {"publishing_ms", node(c.publishing_ms)},
                    {"filter", node(c.filter)}});
    }
    Node operator()(const ConditionRefresh& c) const {
        return rec({{"conn", node(c.conn)}, {"request", node(c.request)}, {"sub", node(c.sub)}});
    }
    // Acknowledge and Confirm have the same five fields and share one helper; `name` keeps them
    // apart in the text.
    Node operator()(const Acknowledge& c) const { return condition_method(c); }
    Node operator()(const Confirm& c) const { return condition_method(c); }
    Node operator()(const SetSimFault& c) const { return rec({{"fault", node(c.fault)}, {"enabled", node(c.enabled)}}); }
    // Uses the overload for shared pointers, so attaching a null control prints None and is not
    // dereferenced.
    Node operator()(const AttachSimulator& c) const { return rec({{"control", node(c.control)}}); }
    Node operator()(const StartRecording& c) const {
        return rec({{"conn", node(c.conn)},
                    {"root", node(c.root)},
                    {"name", node(c.name)},
                    {"server", node(c.server)},
                    {"units", node(c.units)}});
    }
    Node operator()(const StopRecording& c) const { return rec({{"conn", node(c.conn)}}); }

    // Binds the field list to the command's name. It is const and copies the name, so the visitor
    // is not changed by a call.
    Node rec(Fields fields) const { return debug::record(name, std::move(fields)); }
    // Accepts a command type by its members alone: one that lacks a member named here fails to
    // compile, while one that has more would print without the extra ones.
    template <class C>
    Node condition_method(const C& c) const {
        return rec({{"conn", node(c.conn)},
                    {"request", node(c.request)},
                    {"condition", node(c.condition)},
                    {"event_id", node(c.event_id)},
                    {"comment", node(c.comment)}});
    }
};

}  // namespace

// Builds the whole tree first and prints it afterwards, so `pretty` affects only the layout and
// both forms hold the same fields. The cast gives std::visit the variant beneath Command, and the
// kind name is copied into the visitor before the visit starts.
std::string debug_text(const Command& command, bool pretty) {
    return debug::print(std::visit(CommandNode{std::string(command.kind_name())}, static_cast<const CommandData&>(command)),
                        pretty);
}

// Needs no visitor, because the type is fixed: the node overload supplies the record's name
// itself. The identity's secrets are masked here too.
std::string debug_text(const ConnectionProfile& profile, bool pretty) { return debug::print(node(profile), pretty); }
std::string debug_text(const SimControl& control, bool pretty) { return debug::print(node(control), pretty); }

}  // namespace opc_engine::engine
