/*
 * Pins the table of structure schemas that drives decoding, together with the lookups built on it.
 * One test walks the whole table to count rows, fields, arrays and encoding ids and to follow each
 * reference from a field to another schema. The others query by name, by encoding id and by
 * NodeId, work out minimum encoded sizes, and spot-check single fields by position. The tests
 * share no state beyond the constant table, so they can run in any order.
 */
#include <opc_core/codec/schema.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace opc_core;
using namespace opc_core::codec;

// The totals are exact, so adding or removing a row, a field or an encoding id means updating them
// here.
TEST(Schemas, TableHoldsTheStandardCounts) {
    std::size_t fields = 0;
    std::size_t arrays = 0;
    std::size_t with_id = 0;
    std::set<std::string_view> names;
    for (const Schema& schema : SCHEMAS) {
        names.insert(schema.name);
        fields += schema.fields.size();
        if (schema.encoding_id) ++with_id;
        for (const SchemaField& field : schema.fields) {
            if (field.is_array) ++arrays;
            // Every structure a field refers to is itself in the table.
            if (field.type.is_schema()) {
                EXPECT_NE(structure_by_name(field.type.schema), nullptr) << schema.name << "." << field.name;
            }
        }
    }
    EXPECT_EQ(SCHEMAS.size(), 90u);
    // The set drops duplicates, so reaching the row count proves that no schema name occurs twice.
    EXPECT_EQ(names.size(), 90u);
    EXPECT_EQ(fields, 328u);
    EXPECT_EQ(arrays, 65u);
    EXPECT_EQ(with_id, 58u);
}

TEST(Schemas, LookupsByNameAndEncodingId) {
    const Schema* by_name = structure_by_name("ReadRequest");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->encoding_id, 631u);
    EXPECT_EQ(structure_by_encoding_id(631), by_name);
    // Names match by exact case.
    EXPECT_EQ(structure_by_name("readrequest"), nullptr);
    EXPECT_EQ(structure_by_encoding_id(0), nullptr);
    // Schemas without an encoding id are found by name only.
    ASSERT_NE(structure_by_name("ReadValueId"), nullptr);
    EXPECT_EQ(structure_by_name("ReadValueId")->encoding_id, std::nullopt);
}

TEST(Schemas, EncodingIdNames) {
    // Only a numeric id in namespace 0 can have a name: the same number in namespace 2, or the
    // text "631", gives none, and neither does 628, which no row carries.
    EXPECT_EQ(encoding_id_name(NodeId{0, 631u}), "ReadRequest");
    EXPECT_EQ(encoding_id_name(NodeId{2, 631u}), std::nullopt);
    EXPECT_EQ(encoding_id_name(NodeId{0, std::string("631")}), std::nullopt);
    EXPECT_EQ(encoding_id_name(NodeId{0, 628u}), std::nullopt);
    EXPECT_EQ(encoding_id_name(NodeId{0, 324u}), "UserNameIdentityToken");
}

TEST(Schemas, MinimumEncodedSizes) {
    const FieldType read_value_id{"ReadValueId"};
    // The smallest NodeId takes 2 bytes, a UInt32 4, a null String its 4-byte length, and a
    // QualifiedName 2 + 4, which makes 16. As an array the same field needs only its 4-byte
    // length, since it may be empty.
    EXPECT_EQ(min_encoded_size(0, SchemaField{read_value_id, "NodesToRead"}), 2u + 4 + 4 + 6);
    EXPECT_EQ(min_encoded_size(0, SchemaField{read_value_id, "NodesToRead", DisplayHint::Plain, true}), 4u);
    EXPECT_EQ(min_encoded_size(0, SchemaField{FieldType{"BrowseDescription"}, "x"}), 17u);
    EXPECT_EQ(min_encoded_size(0, SchemaField{FieldType{"NoSuchSchema"}, "x"}), 1u);
    EXPECT_EQ(min_encoded_size(10, SchemaField{BuiltinType::Guid, "x"}), 26u);
    // Adding 8 would wrap around to 6, so the sum stops at the maximum instead.
    EXPECT_EQ(min_encoded_size(UINT64_MAX - 1, SchemaField{BuiltinType::Double, "x"}), UINT64_MAX);
    // RequestHeader: 2 + 8 + 4 + 4 + 4 + 4 + 3.
    EXPECT_EQ(min_encoded_size(0, SchemaField{FieldType{"RequestHeader"}, "x"}), 29u);
}

TEST(Schemas, TellingRows) {
    // Fields are checked by index because their order in the table is their order on the wire.
    const Schema* hello = structure_by_name("Hello");
    ASSERT_NE(hello, nullptr);
    ASSERT_EQ(hello->fields.size(), 6u);
    EXPECT_EQ(hello->fields[3].name, "MaxMessageSize");
    EXPECT_EQ(hello->fields[3].hint, DisplayHint::MessageSize);
    const Schema* publish = structure_by_name("PublishResponse");
    ASSERT_NE(publish, nullptr);
    ASSERT_EQ(publish->fields.size(), 7u);
    EXPECT_EQ(publish->fields[4].type.schema, "NotificationMessage");
    EXPECT_TRUE(publish->fields[2].is_array);
    const Schema* filter = structure_by_name("DataChangeFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->fields[1].type.builtin, BuiltinType::UInt32);
    EXPECT_EQ(filter->fields[1].hint, DisplayHint::DeadbandType);
}

}  // namespace
