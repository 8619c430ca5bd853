// Structures node-opcua encodes (tests/peers/opcua_encode.js) decode through our registry, the
// filters and notifications inside their ExtensionObjects included, and encode back to the same
// bytes. Skipped when the npm packages of tests/peers are not installed.
#include "peer_process.hpp"

#include <ua/wire/services.hpp>

#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace ua::wire;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

struct Encoded {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> body;
};

class NodeOpcuaEncodings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string dir = ua_test::peers_dir();
        if (dir.empty()) return;
        ua_test::PeerProcess encoder({"node", dir + "/opcua_encode.js"});
        for (std::string line; !(line = encoder.wait_line("{", 60'000)).empty();) {
            auto json = nlohmann::json::parse(line);
            encoded_[json["name"].get<std::string>()] = {json["id"].get<std::uint32_t>(),
                                                        hvx_test::bytes(json["hex"].get<std::string>())};
        }
        encoder.wait();
    }

    void SetUp() override {
        if (ua_test::peers_dir().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    }

    // The structure node-opcua wrote under `name`, decoded by its encoding id; it must encode
    // back to node-opcua's bytes.
    template <class T>
    T decoded(const std::string& name) {
        auto found = encoded_.find(name);
        if (found == encoded_.end()) {
            ADD_FAILURE() << "node-opcua wrote no " << name;
            return T{};
        }
        EXPECT_EQ(found->second.id, T::binary_id) << name;
        auto message = decode_body(found->second.id, found->second.body);
        if (!message) {
            ADD_FAILURE() << name << ": " << message.error().text;
            return T{};
        }
        EXPECT_EQ(encode_body(*message), found->second.body) << name;
        auto* typed = std::get_if<T>(&*message);
        if (!typed) {
            ADD_FAILURE() << name << " decoded as another type";
            return T{};
        }
        return std::move(*typed);
    }

    static inline std::map<std::string, Encoded> encoded_;
};

void expect_node_opcua_event_filter(const EventFilter& filter) {
    ASSERT_EQ(filter.select_clauses.size(), 3u);
    EXPECT_EQ(filter.select_clauses[0].type_definition_id, (NodeId{0, std::uint32_t{2041}}));
    EXPECT_EQ(filter.select_clauses[0].browse_path, (std::vector<opc_core::QualifiedName>{{0, std::string("EventId")}}));
    EXPECT_EQ(filter.select_clauses[0].attribute_id, 13u);
    EXPECT_EQ(filter.select_clauses[1].index_range, "0:1");
    EXPECT_TRUE(filter.select_clauses[2].browse_path.empty());
    EXPECT_EQ(filter.select_clauses[2].attribute_id, 1u);

    const auto& where = filter.where_clause.elements;
    ASSERT_EQ(where.size(), 3u);
    EXPECT_EQ(where[0].filter_operator, FilterOperator::Or);
    EXPECT_EQ(where[1].filter_operator, FilterOperator::OfType);
    EXPECT_EQ(where[2].filter_operator, FilterOperator::GreaterThan);
    ASSERT_EQ(where[0].filter_operands.size(), 2u);
    auto second = from_extension_as<ElementOperand>(where[0].filter_operands[1]);
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_EQ(second->index, 2u);
    ASSERT_EQ(where[1].filter_operands.size(), 1u);
    auto type = from_extension_as<LiteralOperand>(where[1].filter_operands[0]);
    ASSERT_TRUE(type) << type.error().text;
    EXPECT_EQ(type->value, Value(Variant(NodeId{0, std::uint32_t{2782}})));
    ASSERT_EQ(where[2].filter_operands.size(), 2u);
    auto tank = from_extension_as<AttributeOperand>(where[2].filter_operands[0]);
    ASSERT_TRUE(tank) << tank.error().text;
    EXPECT_EQ(tank->node_id, (NodeId{1, std::string("Tank")}));
    EXPECT_EQ(tank->alias, "t");
    auto limit = from_extension_as<LiteralOperand>(where[2].filter_operands[1]);
    ASSERT_TRUE(limit) << limit.error().text;
    EXPECT_EQ(limit->value, Value(Variant(std::uint16_t{500})));
}

TEST_F(NodeOpcuaEncodings, EventFilterAloneAndAsAMonitoringFilter) {
    expect_node_opcua_event_filter(decoded<EventFilter>("EventFilter"));

    auto create = decoded<CreateMonitoredItemsRequest>("CreateMonitoredItemsRequest");
    EXPECT_EQ(create.subscription_id, 9u);
    EXPECT_EQ(create.timestamps_to_return, TimestampsToReturn::Neither);
    ASSERT_EQ(create.items_to_create.size(), 1u);
    const auto& item = create.items_to_create[0];
    EXPECT_EQ(item.item_to_monitor.attribute_id, 12u);
    EXPECT_EQ(item.requested_parameters.client_handle, 0x80000001u);
    EXPECT_EQ(item.requested_parameters.queue_size, 1000u);
    auto filter = from_extension_as<EventFilter>(item.requested_parameters.filter);
    ASSERT_TRUE(filter) << filter.error().text;
    expect_node_opcua_event_filter(*filter);
}

TEST_F(NodeOpcuaEncodings, DataChangeAloneAndEveryNotificationOfAPublishResponse) {
    auto check_changes = [](const DataChangeNotification& changes) {
        ASSERT_EQ(changes.monitored_items.size(), 2u);
        EXPECT_EQ(changes.monitored_items[0].client_handle, 7u);
        EXPECT_EQ(changes.monitored_items[0].value.value, Value(Variant(21.5)));
        // 2024-01-02 03:04:05 UTC in 100 ns ticks since 1601.
        EXPECT_EQ(changes.monitored_items[0].value.source_timestamp, 133'486'382'450'000'000);
        EXPECT_EQ(changes.monitored_items[1].client_handle, 8u);
        EXPECT_EQ(changes.monitored_items[1].value.value, Value(Variant(opc_core::NullableString("on"))));
        EXPECT_EQ(changes.monitored_items[1].value.status, 0x40920000u);  // Uncertain_InitialValue
    };
    check_changes(decoded<DataChangeNotification>("DataChangeNotification"));

    auto publish = decoded<PublishResponse>("PublishResponse");
    EXPECT_EQ(publish.subscription_id, 3u);
    EXPECT_EQ(publish.available_sequence_numbers, (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(publish.notification_message.sequence_number, 5u);
    const auto& data = publish.notification_message.notification_data;
    ASSERT_EQ(data.size(), 3u);
    auto changes = from_extension_as<DataChangeNotification>(data[0]);
    ASSERT_TRUE(changes) << changes.error().text;
    check_changes(*changes);
    auto events = from_extension_as<EventNotificationList>(data[1]);
    ASSERT_TRUE(events) << events.error().text;
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].client_handle, 0x80000001u);
    ASSERT_EQ(events->events[0].event_fields.size(), 3u);
    EXPECT_EQ(events->events[0].event_fields[0], Value(Variant(opc_core::NullableByteString(opc_core::ByteString{1, 2, 3}))));
    EXPECT_EQ(events->events[0].event_fields[1], Value(Variant(opc_core::LocalizedText{std::nullopt, std::string("Level high")})));
    EXPECT_TRUE(events->events[0].event_fields[2].is_null());
    auto status = from_extension_as<StatusChangeNotification>(data[2]);
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(status->status, ua::status::Bad_Timeout);
}

TEST_F(NodeOpcuaEncodings, FilterResultsDiagnosticsTransferProcessedHistoryAndEnumValues) {
    auto result = decoded<EventFilterResult>("EventFilterResult");
    EXPECT_EQ(result.select_clause_results, (std::vector<std::uint32_t>{0, 0x80600000}));  // Bad_BrowseNameInvalid
    ASSERT_EQ(result.where_clause_result.element_results.size(), 1u);
    EXPECT_EQ(result.where_clause_result.element_results[0].operand_status_codes.size(), 2u);

    auto diagnosed = decoded<EventFilterResult>("EventFilterResultDiagnostics");
    ASSERT_EQ(diagnosed.select_clause_diagnostic_infos.size(), 1u);
    const opc_core::DiagnosticInfo& info = diagnosed.select_clause_diagnostic_infos[0];
    EXPECT_EQ(info.symbolic_id, 1);
    EXPECT_EQ(info.namespace_uri, 2);
    EXPECT_EQ(info.localized_text, 3);
    EXPECT_EQ(info.locale, 4);
    EXPECT_EQ(info.additional_info, "more");
    EXPECT_EQ(info.inner_status_code, ua::status::Bad_Timeout);
    ASSERT_TRUE(info.inner_diagnostic_info);
    EXPECT_EQ((*info.inner_diagnostic_info)->localized_text, 5);
    EXPECT_EQ((*info.inner_diagnostic_info)->locale, 6);

    auto history = decoded<HistoryReadRequest>("HistoryReadRequest");
    EXPECT_EQ(history.timestamps_to_return, TimestampsToReturn::Source);
    auto details = from_extension_as<ReadProcessedDetails>(history.history_read_details);
    ASSERT_TRUE(details) << details.error().text;
    EXPECT_EQ(details->end_time.ticks - details->start_time.ticks, 864'000'000'000);  // one day
    EXPECT_EQ(details->processing_interval, 3'600'000.0);
    EXPECT_EQ(details->aggregate_type, (std::vector<NodeId>{NodeId{0, std::uint32_t{2342}}, NodeId{0, std::uint32_t{2346}}}));
    EXPECT_FALSE(details->aggregate_configuration.use_server_capabilities_defaults);
    EXPECT_TRUE(details->aggregate_configuration.treat_uncertain_as_bad);
    EXPECT_EQ(details->aggregate_configuration.percent_data_bad, 80);
    EXPECT_EQ(details->aggregate_configuration.percent_data_good, 90);
    EXPECT_TRUE(details->aggregate_configuration.use_sloped_extrapolation);

    auto transfer = decoded<TransferSubscriptionsRequest>("TransferSubscriptionsRequest");
    EXPECT_EQ(transfer.subscription_ids, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_TRUE(transfer.send_initial_values);
    auto transferred = decoded<TransferSubscriptionsResponse>("TransferSubscriptionsResponse");
    ASSERT_EQ(transferred.results.size(), 2u);
    EXPECT_EQ(transferred.results[0].available_sequence_numbers, (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(transferred.results[1].status_code, 0x80280000u);  // Bad_SubscriptionIdInvalid

    auto low = decoded<EnumValueType>("EnumValueType");
    EXPECT_EQ(low.value, -3);
    EXPECT_EQ(low.display_name, (opc_core::LocalizedText{std::string("en"), std::string("Low")}));
    EXPECT_EQ(low.description.text, "below range");
}

}  // namespace
