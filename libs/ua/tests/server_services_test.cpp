// Our client's sessions against our server and its test plant on loopback: the attribute,
// view, method and history services with their status codes, logins, and the limits the server
// enforces.
#include "identity.hpp"
#include "loopback.hpp"
#include "test_plant.hpp"

#include <ua/wire/numeric_range.hpp>
#include <ua/client/session.hpp>
#include <ua/pki/trust.hpp>
#include <ua/server/exposure.hpp>
#include <ua/server/service_set.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

namespace {

using namespace ua;
using opc_core::NodeId;
using opc_core::Variant;
using Mode = wire::MessageSecurityMode;
constexpr const char* test_password = "gr33n-Lantern";

struct Fixture {
    std::shared_ptr<ua_test::TestPlant> plant = std::make_shared<ua_test::TestPlant>();
    std::shared_ptr<server::ServiceSet> services;
    std::unique_ptr<ua_test::Loopback> loop;

    std::shared_ptr<const pki::Identity> client_identity = ua_test::identity("urn:halvex:test:client");
    std::shared_ptr<const pki::Identity> user_identity = ua_test::identity("urn:halvex:test:user");
    hvx_test::TempDir pki;  // the client's, trusting the server's certificate

    explicit Fixture(server::ServiceConfig service_config = {}) {
        auto config = ua_test::Loopback::make_config();
        config.identity = ua_test::identity(config.application_uri);
        config.security.push_back({sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt});
        const auto& server_cert = config.identity->certificate;
        std::filesystem::create_directories(pki.path() / "trusted");
        (void)hvx_core::write_atomic(pki.path() / "trusted" / pki::certificate_file_name(server_cert),
                                     std::as_bytes(std::span(server_cert.der())));
        service_config.users = {{"operator", test_password, false}};
        service_config.user_certificates = {user_identity->certificate};
        services = std::make_shared<server::ServiceSet>(service_config, config.application_uri,
                                                        std::vector<std::shared_ptr<server::NodeManager>>{plant});
        config.services = services;
        loop = std::make_unique<ua_test::Loopback>(std::move(config));
    }

    // A session on the None endpoint as `user`; null (with the failure's status) when it fails.
    asio::awaitable<std::shared_ptr<client::Session>> connect(client::UserIdentity user = client::AnonymousUser{},
                                                              std::uint32_t* failed = nullptr,
                                                              Mode mode = Mode::None) {
        auto& io = loop->io;
        const client::ChannelOptions none;
        auto channel = co_await client::Channel::open(io.get_executor(), loop->url(), none);
        EXPECT_TRUE(channel);
        if (!channel) co_return nullptr;
        auto endpoints = co_await (*channel)->get_endpoints(loop->url());
        co_await (*channel)->close();
        EXPECT_TRUE(endpoints && !endpoints->endpoints.empty());
        if (!endpoints || endpoints->endpoints.empty()) co_return nullptr;
        client::SessionOptions options;
        options.url = loop->url();
        for (const auto& e : endpoints->endpoints)
            if (e.security_mode == mode) options.endpoint = e;
        options.channel.identity = client_identity;
        options.channel.pki_dir = pki.path();
        options.user = std::move(user);
        options.application_uri = "urn:halvex:test:client";
        options.retry_limit = 0;
        auto session = client::Session::create(io.get_executor(), options);
        session->start();
        while (auto notice = co_await session->next_notice()) {
            if (notice->kind == client::NoticeKind::Connected) co_return session;
            if (notice->kind == client::NoticeKind::ConnectFailed) {
                if (failed) *failed = notice->status;
                break;
            }
        }
        co_return nullptr;
    }

    template <class F>
    void run(F body) {
        loop->run(std::move(body));
    }
};

// The items of one request. g++ 12 cannot take a braced list inside a co_await expression.
template <class T, class... More>
std::vector<T> list(T first, More... more) {
    return std::vector<T>{std::move(first), T(std::move(more))...};
}

wire::BrowseDescription browse_of(NodeId node, NodeId reference_type = {}) {
    return {std::move(node), wire::BrowseDirection::Forward, std::move(reference_type), true, 0, 63};
}

wire::ReadValueId read_of(NodeId node, std::uint32_t attribute = 13, std::string range = {}) {
    wire::ReadValueId item{std::move(node), attribute, {}, {}};
    if (!range.empty()) item.index_range = std::move(range);
    return item;
}

TEST(ServerServices, ReadAnswersEveryItemWithItsOwnStatus) {
    Fixture f;
    const auto& plant = *f.plant;
    struct Case {
        const char* what;
        wire::ReadValueId item;
        std::uint32_t status;
        std::optional<opc_core::Value> value;
    };
    const std::vector<Case> cases{
        {"a value", read_of(plant.node("Double.7")), 0, Variant(7.5)},
        {"an unknown node", read_of(plant.node("Nowhere")), status::Bad_NodeIdUnknown, {}},
        {"an attribute objects lack", read_of(plant.node("Plant"), server::attribute::Value),
         status::Bad_AttributeIdInvalid, {}},
        {"attribute 99", read_of(plant.node("Double.7"), 99), status::Bad_AttributeIdInvalid, {}},
        {"the browse name", read_of(plant.node("Double.7"), server::attribute::BrowseName), 0,
         Variant(opc_core::QualifiedName{plant.ns, std::string("Double.7")})},
        {"the node class", read_of(server::ns0(85), server::attribute::NodeClass), 0, Variant(std::int32_t{1})},
        {"an index range", read_of(plant.node("Array"), 13, "2:4"), 0,
         opc_core::VariantArray{opc_core::BuiltinType::Int32, list<Variant>(3, 4, 5), std::nullopt}},
        {"a range past the end", read_of(plant.node("Array"), 13, "20:30"), status::Bad_IndexRangeNoData, {}},
        {"a malformed range", read_of(plant.node("Array"), 13, "4:2"), status::Bad_IndexRangeInvalid, {}},
        {"a variable without read access", read_of(plant.node("Hidden")), status::Bad_NotReadable, {}},
        {"the access level", read_of(plant.node("Locked"), server::attribute::AccessLevel), 0,
         Variant(std::uint8_t{3})},
        {"the user access level", read_of(plant.node("Locked"), server::attribute::UserAccessLevel), 0,
         Variant(std::uint8_t{1})},
        {"Executable of a method", read_of(plant.node("Add"), server::attribute::Executable), 0, Variant(true)},
    };
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        std::vector<wire::ReadValueId> items;
        for (const auto& c : cases) items.push_back(c.item);
        auto values = co_await session->read(items, wire::TimestampsToReturn::Both);
        EXPECT_TRUE(values);
        if (!values || values->size() != cases.size()) co_return;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& got = (*values)[i];
            EXPECT_EQ(got.status.value_or(0), cases[i].status) << cases[i].what;
            if (cases[i].value) {
                EXPECT_EQ(got.value, cases[i].value) << cases[i].what;
            }
            if (cases[i].status == 0) {
                EXPECT_TRUE(got.server_timestamp) << cases[i].what;
            }
        }
        // A value keeps its source timestamp; other attributes have none.
        EXPECT_EQ((*values)[0].source_timestamp, ua_test::TestPlant::history_start);
        EXPECT_FALSE((*values)[4].source_timestamp);
        co_await session->disconnect();
    });
}

TEST(ServerServices, TheServerInformationNodesAllRead) {
    Fixture f;
    const std::vector<std::uint32_t> ids{2259, 2258, 2257, 2267, 2255, 2254, 2261, 2262, 2263, 2264, 2265, 2272, 2294,
                                         11705, 11707, 11710, 11709, 11714, 12165, 2277, 2278, 2279, 2281, 2285, 2288};
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        std::vector<wire::ReadValueId> items;
        for (auto id : ids) items.push_back(read_of(server::ns0(id)));
        auto values = co_await session->read(items);
        EXPECT_TRUE(values && values->size() == ids.size());
        if (!values || values->size() != ids.size()) co_return;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ((*values)[i].status.value_or(0), 0u) << "i=" << ids[i];
            EXPECT_TRUE((*values)[i].value && !(*values)[i].value->is_null()) << "i=" << ids[i];
        }
        EXPECT_EQ((*values)[0].value, opc_core::Value(Variant(std::int32_t{0})));  // Running
        EXPECT_EQ((*values)[19].value, opc_core::Value(Variant(std::uint32_t{1})));  // this session
        const auto& namespaces = session->encoding_context()->namespaces;
        EXPECT_EQ(namespaces.size(), 3u);
        EXPECT_EQ(namespaces.at(1), "urn:halvex:server");
        EXPECT_EQ(namespaces.at(2), ua_test::TestPlant::uri);
        co_await session->disconnect();
    });
}

wire::WriteValue write_of(NodeId node, std::optional<opc_core::Value> value, std::uint32_t attribute = 13,
                          std::string range = {}) {
    wire::WriteValue item{std::move(node), attribute, {}, {}};
    item.value.value = std::move(value);
    if (!range.empty()) item.index_range = std::move(range);
    return item;
}

TEST(ServerServices, WritesPassTheStacksChecksBeforeTheCallback) {
    Fixture f;
    const auto& plant = *f.plant;
    struct Case {
        const char* what;
        wire::WriteValue item;
        std::uint32_t status;
        bool reaches_callback;
    };
    const std::vector<Case> cases{
        {"a good value", write_of(plant.node("Setpoint"), Variant(42.0)), 0, true},
        {"a value the callback refuses", write_of(plant.node("Setpoint"), Variant(420.0)), 0x803C0000, true},
        {"an unknown node", write_of(plant.node("Nowhere"), Variant(1.0)), status::Bad_NodeIdUnknown, false},
        {"another attribute", write_of(plant.node("Setpoint"), Variant(1.0), server::attribute::DisplayName),
         status::Bad_NotWritable, false},
        {"a read-only variable", write_of(plant.node("ReadOnly"), Variant(1.0)), status::Bad_NotWritable, false},
        {"no write right for the user", write_of(plant.node("Locked"), Variant(1.0)), status::Bad_UserAccessDenied,
         false},
        {"no value", write_of(plant.node("Setpoint"), std::nullopt), status::Bad_TypeMismatch, false},
        {"the wrong type", write_of(plant.node("Setpoint"), Variant(std::int32_t{4})), status::Bad_TypeMismatch, false},
        {"a malformed range", write_of(plant.node("Array"), Variant(std::int32_t{4}), 13, "x"),
         status::Bad_IndexRangeInvalid, false},
    };
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        std::vector<wire::WriteValue> items;
        for (const auto& c : cases) items.push_back(c.item);
        auto results = co_await session->write(items);
        EXPECT_TRUE(results && results->size() == cases.size());
        if (!results || results->size() != cases.size()) co_return;
        std::size_t reached = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ((*results)[i], cases[i].status) << cases[i].what;
            reached += cases[i].reaches_callback;
        }
        EXPECT_EQ(f.plant->writes.size(), reached);
        auto value = co_await session->read(list<wire::ReadValueId>(read_of(plant.node("Setpoint"))));
        EXPECT_TRUE(value && value->at(0).value == opc_core::Value(Variant(42.0)));
        co_await session->disconnect();
    });
}

TEST(ServerServices, BrowsePagesThroughContinuationPointsWithinTheSessionsLimit) {
    server::ServiceConfig config;
    config.max_browse_continuation_points = 2;
    Fixture f(config);
    const auto& plant = *f.plant;
    wire::BrowseDescription many{plant.node("Many"), wire::BrowseDirection::Forward,
                                 server::ns0(server::id::HierarchicalReferences), true, 0, 63};
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        auto first = co_await session->browse(list<wire::BrowseDescription>(many), 10);
        EXPECT_TRUE(first && first->results.size() == 1);
        if (!first || first->results.size() != 1) co_return;
        EXPECT_EQ(first->results[0].references.size(), 10u);
        EXPECT_EQ(first->results[0].references[0].browse_name.name, "Many.0");
        const auto point = first->results[0].continuation_point.value_or(opc_core::ByteString{});
        EXPECT_FALSE(point.empty());
        auto second = co_await session->browse_next(list<opc_core::ByteString>(point));
        EXPECT_TRUE(second && second->results.size() == 1 && second->results[0].references.size() == 10);
        // BrowseNext keeps the page size of the Browse: the last five come next.
        const auto next = second ? second->results[0].continuation_point.value_or(opc_core::ByteString{})
                                 : opc_core::ByteString{};
        auto third = co_await session->browse_next(list<opc_core::ByteString>(next));
        EXPECT_TRUE(third && third->results[0].references.size() == 5 && !third->results[0].continuation_point);
        // A used point is gone.
        auto again = co_await session->browse_next(list<opc_core::ByteString>(point));
        EXPECT_TRUE(again && again->results[0].status_code == status::Bad_ContinuationPointInvalid);
        // Two points at once are allowed, the third is refused; a released one frees its place.
        auto held = co_await session->browse(list<wire::BrowseDescription>(many, many, many), 10);
        EXPECT_TRUE(held && held->results.size() == 3);
        if (!held || held->results.size() != 3) co_return;
        EXPECT_EQ(held->results[0].status_code, 0u);
        EXPECT_EQ(held->results[1].status_code, 0u);
        EXPECT_EQ(held->results[2].status_code, status::Bad_NoContinuationPoints);
        auto released = co_await session->browse_next(list<opc_core::ByteString>(*held->results[0].continuation_point), true);
        EXPECT_TRUE(released && released->results[0].status_code == 0 && released->results[0].references.empty());
        auto after = co_await session->browse(list<wire::BrowseDescription>(many), 10);
        EXPECT_TRUE(after && after->results[0].status_code == 0);
        // Every reference of Objects by browse_all, and a bad node and reference type.
        auto objects = co_await session->browse_all(browse_of(server::ns0(85)));
        EXPECT_TRUE(objects && objects->size() == 3);  // Server, Plant and its type, FolderType
        auto bad = co_await session->browse(
            list(browse_of(plant.node("Nowhere")), browse_of(server::ns0(85), server::ns0(85))));
        EXPECT_TRUE(bad && bad->results.size() == 2 && bad->results[0].status_code == status::Bad_NodeIdUnknown &&
                    bad->results[1].status_code == status::Bad_ReferenceTypeIdInvalid);
        co_await session->disconnect();
    });
}

TEST(ServerServices, BrowseFillsTheDirectionOnlyWhenTheResultMaskAsksForIt) {
    Fixture f;
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        constexpr std::uint32_t is_forward = 2, browse_name = 8;
        for (const std::uint32_t mask : {browse_name, browse_name | is_forward}) {
            const wire::BrowseDescription both{server::ns0(85), wire::BrowseDirection::Both, {}, true, 0, mask};
            auto result = co_await session->browse(list<wire::BrowseDescription>(both), 0);
            EXPECT_TRUE(result && result->results.size() == 1);
            if (!result || result->results.size() != 1) co_return;
            int forward = 0, inverse = 0;
            for (const auto& r : result->results[0].references) ++(r.is_forward ? forward : inverse);
            // Objects has its children forward and its parent (Root) and type definition inverse.
            if (mask & is_forward) {
                EXPECT_GE(forward, 3) << mask;
                EXPECT_GE(inverse, 1) << mask;
            } else {
                EXPECT_EQ(forward, 0) << "a field the mask leaves out is left at its default";
            }
        }
        co_await session->disconnect();
    });
}

TEST(ServerServices, TranslateFollowsBrowseNames) {
    Fixture f;
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        auto element = [](std::uint16_t ns, const char* name) {
            return wire::RelativePathElement{server::ns0(server::id::HierarchicalReferences), false, true,
                                             {ns, std::string(name)}};
        };
        wire::BrowsePath found{server::ns0(84), {{element(0, "Objects"), element(0, "Server"), element(0, "ServerStatus"),
                                                  element(0, "State")}}};
        wire::BrowsePath missing{server::ns0(84), {{element(0, "Objects"), element(0, "Nothing")}}};
        auto results = co_await session->translate(list<wire::BrowsePath>(found, missing));
        EXPECT_TRUE(results && results->size() == 2);
        if (!results || results->size() != 2) co_return;
        EXPECT_EQ((*results)[0].status_code, 0u);
        EXPECT_TRUE((*results)[0].targets.size() == 1 && (*results)[0].targets[0].target_id.node_id == server::ns0(2259));
        EXPECT_EQ((*results)[1].status_code, status::Bad_NoMatch);
        co_await session->disconnect();
    });
}

TEST(ServerServices, CallsAreCheckedAgainstTheMethodBeforeTheCallback) {
    Fixture f;
    const auto& plant = *f.plant;
    auto call_of = [&](const char* method, std::vector<opc_core::Value> inputs) {
        return wire::CallMethodRequest{plant.node("Plant"), plant.node(method), std::move(inputs)};
    };
    struct Case {
        const char* what;
        wire::CallMethodRequest item;
        std::uint32_t status;
    };
    const std::vector<Case> cases{
        {"two Doubles", call_of("Add", {Variant(1.5), Variant(2.0)}), 0},
        {"three arguments", call_of("Add", {Variant(1.0), Variant(2.0), Variant(3.0)}), status::Bad_TooManyArguments},
        {"one argument", call_of("Add", {Variant(1.0)}), status::Bad_ArgumentsMissing},
        {"a String argument", call_of("Add", {Variant(1.0), Variant(opc_core::NullableString("x"))}),
         status::Bad_InvalidArgument},
        {"an unknown method", call_of("Nowhere", {}), status::Bad_MethodInvalid},
        {"a variable as method", call_of("Setpoint", {}), status::Bad_MethodInvalid},
        {"a method that is not executable", call_of("Disabled", {}), status::Bad_NotExecutable},
        {"an unknown object", {plant.node("Nowhere"), plant.node("Add"), {}}, status::Bad_NodeIdUnknown},
        {"a method on an object it does not belong to", {server::ns0(85), plant.node("Add"), {}},
         status::Bad_MethodInvalid},
        // A condition method belongs to every instance of a type below the one that declares it;
        // no manager of this plant answers it.
        {"Acknowledge on an alarm instance", {plant.node("LevelAlarm"), server::ns0(9111), {}},
         status::Bad_NotImplemented},
        {"Acknowledge on an object that is no condition", {plant.node("Plant"), server::ns0(9111), {}},
         status::Bad_MethodInvalid},
        {"ConditionRefresh on the Server object, where clients try it", {server::ns0(2253), server::ns0(3875), {}},
         status::Bad_NotImplemented},
        {"ConditionRefresh on another object", {server::ns0(85), server::ns0(3875), {}}, status::Bad_MethodInvalid},
    };
    {
        // An alarm instance of ExclusiveLevelAlarmType, below AcknowledgeableConditionType.
        auto& space = f.services->address_space();
        server::Node alarm;
        alarm.id = plant.node("LevelAlarm");
        alarm.browse_name = {plant.ns, std::string("LevelAlarm")};
        space.insert(std::move(alarm));
        space.add_reference(plant.node("LevelAlarm"), server::ns0(server::id::HasTypeDefinition), server::ns0(9482));
    }
    f.run([&]() -> asio::awaitable<void> {
        const client::UserIdentity user = client::UserNameUser{"operator", test_password};
        auto session = co_await f.connect(user);
        EXPECT_TRUE(session);
        if (!session) co_return;
        std::vector<wire::CallMethodRequest> items;
        for (const auto& c : cases) items.push_back(c.item);
        auto results = co_await session->call(items);
        EXPECT_TRUE(results && results->size() == cases.size());
        if (!results || results->size() != cases.size()) co_return;
        for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ((*results)[i].status_code, cases[i].status) << cases[i].what;
        EXPECT_EQ((*results)[0].output_arguments, list<opc_core::Value>(Variant(3.5)));
        EXPECT_EQ((*results)[3].input_argument_results, (list<std::uint32_t>(0, status::Bad_TypeMismatch)));
        // Only the calls past the stack's checks reached the plant, each with the session's user.
        EXPECT_EQ(f.plant->callers, (std::vector<std::string>(3, "operator")));
        co_await session->disconnect();
    });
}

TEST(ServerServices, RawHistoryPagesByValuesPerNode) {
    Fixture f;
    f.run([&]() -> asio::awaitable<void> {
        auto session = co_await f.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        wire::ReadRawModifiedDetails details;
        details.start_time = {ua_test::TestPlant::history_start + 2 * ua_test::TestPlant::history_step};
        details.end_time = {ua_test::TestPlant::history_start + 8 * ua_test::TestPlant::history_step};
        details.num_values_per_node = 4;
        auto first = co_await session->history_page(details, f.plant->node("History"));
        EXPECT_TRUE(first && first->values.size() == 4 && !first->continuation_point.empty());
        if (!first || first->values.empty()) co_return;
        EXPECT_EQ(first->values[0].value, opc_core::Value(Variant(2.0)));
        auto second = co_await session->history_page(details, f.plant->node("History"), first->continuation_point);
        EXPECT_TRUE(second && second->values.size() == 3 && second->continuation_point.empty());
        auto refused = co_await session->history_page(details, f.plant->node("Setpoint"));
        EXPECT_TRUE(!refused || refused->status == status::Bad_NotReadable);
        co_await session->disconnect();
    });
}

TEST(ServerServices, UserNameLoginsAreCheckedAndAnonymousCanBeTurnedOff) {
    server::ServiceConfig config;
    config.allow_anonymous = false;
    Fixture f(config);
    f.run([&]() -> asio::awaitable<void> {
        const client::UserIdentity right = client::UserNameUser{"operator", test_password};
        const client::UserIdentity wrong_password = client::UserNameUser{"operator", "not-it"};
        const client::UserIdentity nobody = client::AnonymousUser{};
        auto good = co_await f.connect(right);
        EXPECT_TRUE(good);
        std::uint32_t wrong_status = 0, anonymous_status = 0;
        auto wrong = co_await f.connect(wrong_password, &wrong_status);
        EXPECT_FALSE(wrong);
        EXPECT_EQ(wrong_status, status::Bad_UserAccessDenied);
        auto anonymous = co_await f.connect(nobody, &anonymous_status);
        EXPECT_FALSE(anonymous);
        EXPECT_EQ(anonymous_status, status::Bad_IdentityTokenInvalid);
        EXPECT_EQ(f.services->counters().security_rejected_sessions, 1u);
        if (good) co_await good->disconnect();
    });
}

TEST(ServerServices, SecuredSessionsSignBothWaysAndTakeUserNamesAndUserCertificates) {
    Fixture f;
    f.run([&]() -> asio::awaitable<void> {
        const client::UserIdentity name = client::UserNameUser{"operator", test_password};
        const client::UserIdentity certificate = client::CertificateUser{f.user_identity};
        const client::UserIdentity stranger = client::CertificateUser{f.client_identity};
        std::uint32_t stranger_status = 0;
        auto by_name = co_await f.connect(name, nullptr, Mode::SignAndEncrypt);
        EXPECT_TRUE(by_name);
        auto by_certificate = co_await f.connect(certificate, nullptr, Mode::SignAndEncrypt);
        EXPECT_TRUE(by_certificate);
        auto refused = co_await f.connect(stranger, &stranger_status, Mode::SignAndEncrypt);
        EXPECT_FALSE(refused);
        EXPECT_EQ(stranger_status, status::Bad_UserAccessDenied);
        // The certificate user's calls carry its subject.
        if (by_certificate) {
            const auto add = list(wire::CallMethodRequest{f.plant->node("Plant"), f.plant->node("Add"),
                                                          list<opc_core::Value>(Variant(1.0), Variant(2.0))});
            auto results = co_await by_certificate->call(add);
            EXPECT_TRUE(results && results->at(0).status_code == 0);
            EXPECT_EQ(f.plant->callers, std::vector<std::string>{"Halvex test urn:halvex:test:user"});
            co_await by_certificate->disconnect();
        }
        if (by_name) co_await by_name->disconnect();
    });
}

TEST(ServerServices, AnAnonymousSubscriptionTransfersOnlyToTheSameApplicationOverASignedChannel) {
    Fixture f;
    f.run([&]() -> asio::awaitable<void> {
        const client::UserIdentity anonymous = client::AnonymousUser{};
        auto owner = co_await f.connect(anonymous, nullptr, Mode::SignAndEncrypt);
        auto signed_taker = co_await f.connect(anonymous, nullptr, Mode::SignAndEncrypt);
        auto open_taker = co_await f.connect();
        EXPECT_TRUE(owner && signed_taker && open_taker);
        if (!owner || !signed_taker || !open_taker) co_return;
        wire::CreateSubscriptionRequest create;
        create.requested_publishing_interval = 1000;
        create.requested_max_keep_alive_count = 10;
        create.requested_lifetime_count = 100;
        auto created = co_await owner->request(create);
        const auto* made = created ? std::get_if<wire::CreateSubscriptionResponse>(&*created) : nullptr;
        EXPECT_TRUE(made);
        if (!made) co_return;
        wire::TransferSubscriptionsRequest transfer;
        transfer.subscription_ids = {made->subscription_id};
        // The same application logged in anonymously, first over None, then over a signed channel.
        std::vector<std::uint32_t> results;
        for (auto* taker : {open_taker.get(), signed_taker.get()}) {
            auto answer = co_await taker->request(transfer);
            const auto* r = answer ? std::get_if<wire::TransferSubscriptionsResponse>(&*answer) : nullptr;
            results.push_back(r && r->results.size() == 1 ? r->results[0].status_code : status::Bad_InternalError);
        }
        EXPECT_EQ(results, (std::vector<std::uint32_t>{status::Bad_UserAccessDenied, status::Good}));
        for (auto* s : {owner.get(), signed_taker.get(), open_taker.get()}) co_await s->disconnect();
    });
}

TEST(ServerServices, SessionAndOperationLimitsAnswerWithTheirStatusCodes) {
    server::ServiceConfig config;
    config.max_sessions = 1;
    config.limits.max_nodes_per_read = 50;
    Fixture f(config);
    f.run([&]() -> asio::awaitable<void> {
        auto first = co_await f.connect();
        EXPECT_TRUE(first);
        if (!first) co_return;
        std::uint32_t second_status = 0;
        const client::UserIdentity nobody = client::AnonymousUser{};
        auto second = co_await f.connect(nobody, &second_status);
        EXPECT_FALSE(second);
        EXPECT_EQ(second_status, status::Bad_TooManySessions);
        wire::ReadRequest big;
        big.nodes_to_read.assign(51, read_of(server::ns0(2258)));
        auto too_many = co_await first->request(big);
        EXPECT_TRUE(!too_many && too_many.error().status == status::Bad_TooManyOperations);
        const wire::ReadRequest empty;
        auto none = co_await first->request(empty);
        EXPECT_TRUE(!none && none.error().status == status::Bad_NothingToDo);
        co_await first->disconnect();
    });
}

TEST(ServerExposure, BeyondLoopbackTheServerTrustsNoUnknownClientAndNoBuiltInLogin) {
    server::ServerConfig secured;
    secured.security = {{sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt}};
    const auto lan = asio::ip::make_address("192.0.2.10");
    const auto loopback = asio::ip::make_address("127.0.0.1");
    EXPECT_TRUE(server::check_exposure(secured, loopback));
    EXPECT_FALSE(server::check_exposure(secured, lan));
    secured.trust_clients = false;
    EXPECT_TRUE(server::check_exposure(secured, lan));
    server::ServiceConfig with_default;
    with_default.users = {{"operator", "from-the-settings", true}};
    secured.services = std::make_shared<server::ServiceSet>(with_default, "urn:test");
    EXPECT_FALSE(server::check_exposure(secured, lan));
    EXPECT_TRUE(server::check_exposure(secured, asio::ip::make_address("::1")));
}

}  // namespace
