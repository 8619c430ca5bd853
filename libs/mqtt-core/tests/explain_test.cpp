// How a PUBLISH payload is explained under its packet, and the one-line payload description.
#include "print.hpp"

#include <mqtt_core/sparkplug/explain.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core;
using sparkplug::pb::explain_publish_payload;
using hvx_test::bytes;

using Bytes = std::vector<std::uint8_t>;
// A string_view made from a literal ends at the first NUL, so the payload with a zero byte below
// is built from hex instead.
Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// The topic has the Sparkplug prefix, but STATE payloads are shown as text and not as protobuf.
// The 36 bytes start at offset 20, so the row ends at 56. That count is of the raw payload: the
// newline with its two spaces, and the tab, become single spaces only in the shown value.
TEST(ExplainPublishPayload, JsonOnStateTopicIsOneRow) {
    const auto payload = text("{\n  \"online\": true,\t\"timestamp\": 1 }");
    auto rows = explain_publish_payload(payload, 20, "spBv1.0/STATE/host", false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (WireField{"Payload", "36 bytes", "{ \"online\": true, \"timestamp\": 1 }", 20, 56, false,
                                  FieldKind::Payload, 0}));
}

// The byte 00 reads as a tag with field number 0. The Payload row is still produced, and the
// reason follows as its child at depth 1. The message counts from the payload's start (byte 0),
// whereas the row's range adds the base: 30 to 31.
TEST(ExplainPublishPayload, BrokenSparkplugStopsAtTheFailingByte) {
    auto rows = explain_publish_payload(bytes("00"), 30, "spBv1.0/g/NDATA/e", false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (WireField{"Payload", "", "Sparkplug B protobuf · 1 bytes", 30, 31, true, FieldKind::Payload, 0}));
    EXPECT_EQ(rows[1], (WireField{"protobuf stops here", "", "field number 0 at byte 0 is not valid protobuf", 30, 31,
                                  false, FieldKind::Reason, 1}));
}

// The fourth and fifth arguments of each expected row are its start and end in the whole packet,
// the last one its depth. With base 10, the timestamp's two bytes are 10 to 12, the metric with
// its tag and length is 12 to 16, and the alias inside it is 14 to 16.
TEST(ExplainPublishPayload, SparkplugRowsAreShiftedAndNested) {
    // timestamp 1, then one metric holding only alias 3.
    auto rows = explain_publish_payload(bytes("08 01 12 02 10 03"), 10, "spBv1.0/g/DDATA/e/d", false);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], (WireField{"timestamp", "1 · varint", "1 · 1970-01-01T00:00:00.001Z", 10, 12, false,
                                  FieldKind::VariableHeader, 1}));
    EXPECT_EQ(rows[2], (WireField{"metrics[0]", "", "alias 3 · no datatype", 12, 16, true, FieldKind::Payload, 1}));
    EXPECT_EQ(rows[4], (WireField{"alias", "2 · varint", "3", 14, 16, false, FieldKind::PacketId, 2}));
}

// Emptiness is handled before Sparkplug: even on an NDATA topic the result is a single row, whose
// range 5 to 5 covers no bytes. Only the retained flag adds the remark about clearing.
TEST(ExplainPublishPayload, EmptyPayloads) {
    auto retained = explain_publish_payload({}, 5, "spBv1.0/g/NDATA/e", true);
    ASSERT_EQ(retained.size(), 1u);
    EXPECT_EQ(retained[0], (WireField{"Payload", "empty", "zero length: clears the retained message", 5, 5, false,
                                      FieldKind::Payload, 0}));
    auto plain = explain_publish_payload({}, 5, std::nullopt, false);
    EXPECT_EQ(plain[0].value, "zero length");
}

// Without a topic no protobuf reading is tried, so there is no failure row. 0x85 alone is not
// valid UTF-8 either, which leaves hex.
TEST(ExplainPublishPayload, NoTopicMeansNoSparkplug) {
    auto rows = explain_publish_payload(bytes("18 85"), 0, std::nullopt, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, "18 85");
}

TEST(DescribePayload, Forms) {
    EXPECT_EQ(describe_payload({}, std::nullopt, 120), "");
    // one metric, seq 4
    EXPECT_EQ(describe_payload(bytes("12 02 10 03 18 04"), "spBv1.0/g/DDATA/e/d", 120), "Sparkplug B · 1 metric · seq 4");
    EXPECT_EQ(describe_payload(bytes("12 00 12 00"), "spBv1.0/g/NDATA/e", 120), "Sparkplug B · 2 metrics");
    EXPECT_EQ(describe_payload(bytes("18 84"), "plant/x", 120), "18 84") << "not a Sparkplug topic";
    EXPECT_EQ(describe_payload(bytes("FF"), "spBv1.0/g/NDATA/e", 120), "FF") << "does not decode: shown as bytes";
    EXPECT_EQ(describe_payload(bytes("41 00 42"), std::nullopt, 120), std::string("A\0B", 3)) << "valid UTF-8 stays text";

    // Hex output stops after 16 bytes; the 16-byte case below shows that the ellipsis appears only
    // when something was left out.
    Bytes binary(20, 0xFF);
    EXPECT_EQ(describe_payload(binary, std::nullopt, 120),
              "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF …");
    EXPECT_EQ(describe_payload(Bytes(16, 0xFF), std::nullopt, 120), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    EXPECT_EQ(describe_payload(text("a\xC3"), std::nullopt, 120), "61 C3") << "invalid UTF-8 anywhere is binary";

    // The ellipsis counts towards the limit: 119 characters and the mark make 120. Text of exactly
    // 120 stays whole.
    EXPECT_EQ(describe_payload(text(std::string(200, 'x')), std::nullopt, 120), std::string(119, 'x') + "…");
    EXPECT_EQ(describe_payload(text(std::string(120, 'x')), std::nullopt, 120), std::string(120, 'x'));
    EXPECT_EQ(describe_payload(text(std::string(200, 'x') + "\xC3"), std::nullopt, 120),
              "78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 …")
        << "invalid UTF-8 past the cut is still binary";
    EXPECT_EQ(describe_payload(text(std::string(130, 'x') + "  é  "), std::nullopt, 120), std::string(119, 'x') + "…");
    // The literal is split before "c" because c is a hex digit and would otherwise be taken into
    // the \x83 escape.
    EXPECT_EQ(describe_payload(text("  a \t\n b\xE2\x80\x83" "c  "), std::nullopt, 120), "a b c")
        << "Unicode white space (U+2003) collapses too";
    EXPECT_EQ(describe_payload(text("ééé"), std::nullopt, 2), "é…") << "the limit counts characters, not bytes";
    EXPECT_EQ(describe_payload(text(" \n "), std::nullopt, 120), "");
}

}  // namespace
