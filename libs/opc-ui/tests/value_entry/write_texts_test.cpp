// The texts around a write: a node's NodeId in each notation with its fallbacks, the NodeId texts a
// write carries, where the editor finds the node's facts, the byte preview and the encoded-value
// line with its fonts and colours.
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/data_value_view.hpp>
#include <opc_ui/views/node_identity.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_ui::proto::Notation;

// The plant below lists three namespaces, indices 0 to 2. The pump's index 2 therefore has a URI,
// while index 3 of `unplaced` is one past the end and has none.
const NodeId write_texts_pump{2, std::string("Pump")};
const NodeId unplaced{3, std::uint32_t{7}};

// A connection with just enough for the three notations: the namespace array gives the URI form,
// and the node index gives the path form. Only the pump is in the index, so a path asked for
// another node has to fall back.
opc_ui::live::ConnSnapshot write_texts_plant() {
    opc_ui::live::ConnSnapshot conn;
    conn.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    // A step here is the name and then its namespace index. The steps start below the Objects
    // folder, yet the path text begins with "/Objects".
    index->nodes[write_texts_pump].path = std::vector<opc_ui::items::PathStep>{{"Plant", 2}, {"Pump", 2}};
    conn.node_index = index;
    return conn;
}

// A notation that cannot be given falls back by one step: a path the index does not hold becomes
// the URI form, and a URI the array does not hold becomes the index form. Namespace 0 is left out
// of the text, so node 2258 reads "i=2258" without "ns=0;".
TEST(WriteTexts, NodeIdInEachNotationAndItsFallbacks) {
    const auto conn = write_texts_plant();
    struct Row {
        NodeId node;
        Notation notation;
        const char* text;
    };
    const Row rows[] = {
        {write_texts_pump, Notation::Index, "ns=2;s=Pump"},
        {NodeId{0, std::uint32_t{2258}}, Notation::Index, "i=2258"},
        {write_texts_pump, Notation::Uri, "nsu=urn:plant;s=Pump"},
        {unplaced, Notation::Uri, "ns=3;i=7"},  // no URI for index 3
        {write_texts_pump, Notation::Path, "/Objects/2:Plant/2:Pump"},
        {NodeId{1, std::uint32_t{5}}, Notation::Path, "nsu=urn:local;i=5"},  // not in the index
    };
    for (const Row& r : rows)
        EXPECT_EQ(opc_ui::views::node_id_text(conn, r.node, r.notation), r.text) << r.text;
    EXPECT_EQ(opc_ui::views::node_id_text(opc_ui::live::ConnSnapshot{}, write_texts_pump, Notation::Uri), "ns=2;s=Pump")
        << "a connection without a namespace array";
}

// Here the texts come from the value record and a plain list of namespaces, with no connection
// snapshot or node index. The browse path must therefore already be in the record.
TEST(WriteTexts, TheNodeTextsAWriteCarries) {
    opc_ui::views::ValueRecord record;
    record.node = write_texts_pump;
    // These steps put the namespace index first and the name second, the other way round from the
    // `PathStep` values of the plant.
    record.browse_path = {{2, "Plant"}, {2, "Pump"}};
    const std::vector<std::string> namespaces{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"};
    const opc_ui::value_entry::NodeTexts texts = opc_ui::value_entry::node_texts(record, namespaces);
    EXPECT_EQ(texts.index_form, "ns=2;s=Pump");
    EXPECT_EQ(texts.uri_form, "nsu=urn:plant;s=Pump");
    EXPECT_EQ(texts.browse_path, "/Objects/2:Plant/2:Pump");
    EXPECT_EQ(opc_ui::value_entry::node_texts(record, {}).uri_form, "ns=2;s=Pump") << "the index form when the URI is not known";
    EXPECT_EQ(opc_ui::views::node_label(record), "Pump");
    // With the path gone, the label is taken from the display name, not from the identifier "Pump"
    // in the NodeId.
    record.browse_path.clear();
    record.display_name = "Feed pump";
    EXPECT_EQ(opc_ui::views::node_label(record), "Feed pump");
}

// One `ops` is carried through the states a node's facts pass, with each assignment replacing the
// last under the same key. Three different stages read as pending: queued, being read, and waiting
// for the range.
TEST(WriteTexts, WhereTheEditorFindsTheFacts) {
    using Facts = opc_ui::operations::WriteTargetFacts;
    const opc_ui::operations::NodeKey key{"plc", write_texts_pump};
    opc_ui::operations::OperationState ops;
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), opc_ui::value_entry::MetaLookup{opc_ui::value_entry::MetaNotKnown{}});
    // The key stays in this queue to the end of the test. The complete and failed results below
    // therefore also show that an entry in `write_targets` decides over a request that is still
    // queued.
    ops.write_target_requests.push_back(key);
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), opc_ui::value_entry::MetaLookup{opc_ui::value_entry::MetaPending{}}) << "queued";
    ops.write_targets[key] = Facts{Facts::Pending{opc_engine::RequestId{4}, std::nullopt}};
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), opc_ui::value_entry::MetaLookup{opc_ui::value_entry::MetaPending{}}) << "being read";
    const opc_ui::operations::NodeFacts facts{NodeId{0, std::uint32_t{11}}, -1, 3, 3};
    ops.write_targets[key] = Facts{Facts::AwaitingRange{facts, opc_engine::RequestId{5}}};
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), opc_ui::value_entry::MetaLookup{opc_ui::value_entry::MetaPending{}}) << "its EURange still read";
    ops.write_targets[key] = Facts{Facts::Complete{facts, opc_ui::value_entry::EngineeringRange{0, 5}}};
    // `WriteMeta` takes the range first and the facts second, the reverse of `Facts::Complete`
    // above.
    const opc_ui::value_entry::MetaLookup read = opc_ui::value_entry::WriteMeta{opc_ui::value_entry::EngineeringRange{0, 5}, facts};
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), read);
    ops.write_targets[key] = Facts{Facts::Failed{"The session is gone."}};
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, key), opc_ui::value_entry::MetaLookup{std::string("The session is gone.")});
    // The key is the connection's name together with the NodeId, so the entry stored for "plc"
    // says nothing about the same NodeId on "plc2".
    EXPECT_EQ(opc_ui::value_entry::write_meta_lookup(ops, {"plc2", write_texts_pump}), opc_ui::value_entry::MetaLookup{opc_ui::value_entry::MetaNotKnown{}})
        << "another connection's node";
}

// The second argument is the number of bytes shown, not of characters. Up to that number the text
// is the bare bytes with no trailing space; beyond it an ellipsis and the total follow.
TEST(WriteTexts, BytePreview) {
    EXPECT_EQ(opc_ui::views::hex_preview(std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00}, 160), "01 00 00 00");
    EXPECT_EQ(opc_ui::views::hex_preview({}, 160), "");
    const std::vector<std::uint8_t> many(200, 0xAB);
    const std::string preview = opc_ui::views::hex_preview(many, 160);
    EXPECT_TRUE(preview.ends_with("AB AB \u2026 (200 bytes)")) << preview;
    // Each of the 160 bytes shown takes two digits and a space, 480 characters in all, and the
    // last of those spaces separates the bytes from the ellipsis. The other 40 bytes appear only
    // in the total of 200.
    EXPECT_EQ(preview.size(), 160 * 3 + std::string("\u2026 (200 bytes)").size());
    EXPECT_EQ(opc_ui::views::hex_preview(std::vector<std::uint8_t>(160, 0), 160).find("\u2026"), std::string::npos)
        << "exactly the maximum shows no total";
}

TEST(WriteTexts, TheEncodedValueLine) {
    const tessel_ui::theme::Colours& c = tessel_ui::theme::DARK;
    const std::vector<std::uint8_t> bytes{0x06, 0x0C, 0x00, 0x00, 0x00};
    // The limit of 2 counts the bytes after the first one. Of the five given, 06 stands apart in
    // its own section, 0C 00 are shown, and the total reads 4 because it leaves out the first byte
    // too.
    const tessel_ui::TextJob job = opc_ui::views::variant_bytes_line(bytes, "Int32", c, 2);
    EXPECT_EQ(job.text, "Variant 06 0C 00 \u2026 (4 bytes) Int32");
    ASSERT_EQ(job.sections.size(), 4u);
    // A section is a half-open range of offsets into the job's text, so its length is `end -
    // begin`.
    const auto section_text = [&](std::size_t i) { return job.text.substr(job.sections[i].begin, job.sections[i].end - job.sections[i].begin); };
    EXPECT_EQ(section_text(1), "06");
    EXPECT_EQ(job.sections[1].format.font, (tessel_ui::FontId{12, tessel_ui::FontFamily::MonoMedium}));
    EXPECT_EQ(job.sections[1].format.colour, c.code_function);
    EXPECT_EQ(job.sections[3].format.colour, c.text_muted);
    // The two spaces in a row are those that otherwise stand on either side of the bytes.
    EXPECT_EQ(opc_ui::views::variant_bytes_line({}, "Int32[]", c, 24).text, "Variant  Int32[]") << "no bytes: no byte sections";
}

}  // namespace
