/*
 * Checks the references by which a watch list names nodes: their text, the rules for aliases,
 * their resolution to node ids and their creation from node ids. A reference never holds a
 * namespace index other than the implied 0, because another session may number namespaces
 * differently; it names an alias or a URI instead. Resolving goes from alias to declared URI to
 * the position in the server's array. node_ref_for goes the other way and adds to the caller's
 * declarations when a URI has none yet.
 */
#include <opc_core/watchlist/node_ref.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::watchlist;

// Shared by the rows with "ns=" or "svr=", since both are refused with the same advice, even
// behind an alias.
constexpr const char* index_not_stored =
    "a namespace index is not stored: write `alias:<identifier>` or `nsu=<uri>;<identifier>`";

// A row sets either node or error. The test reads node only when error is null, so a valid row
// must have it.
struct RefCase {
    const char* name;
    std::string text;
    std::optional<NodeRef> node;  // when it parses; the text must then be written back unchanged
    const char* error;
};

// A colon separates an alias only when it comes before the identifier: "s=Line:1" is a plain
// string id, while "plant:s=a:b" splits at its first colon alone. Errors behind an alias count
// from the identifier, so the x in "plant:x=1" is at byte 0. In the "nsu=" form they count from
// the start of the text.
std::vector<RefCase> ref_cases() {
    return {
        {"plain_numeric", "i=85", NodeRef{NodeRef::Plain{std::uint32_t{85}}}, nullptr},
        {"alias", "plant:i=5", NodeRef{NodeRef::Alias{"plant", std::uint32_t{5}}}, nullptr},
        {"alias_with_digits_and_dashes", "Plant_2-a:s=x", NodeRef{NodeRef::Alias{"Plant_2-a", std::string("x")}},
         nullptr},
        {"alias_starting_with_digit", "2plant:i=1", std::nullopt, "`2plant` is not a valid namespace alias"},
        {"empty_alias", ":i=1", std::nullopt, "`` is not a valid namespace alias"},
        {"colon_inside_string", "s=Line:1", NodeRef{NodeRef::Plain{std::string("Line:1")}}, nullptr},
        {"alias_then_colon_in_string", "plant:s=a:b", NodeRef{NodeRef::Alias{"plant", std::string("a:b")}}, nullptr},
        {"namespace_index", "ns=2;i=5", std::nullopt, index_not_stored},
        {"server_index", "svr=1;i=5", std::nullopt, index_not_stored},
        {"namespace_index_after_alias", "plant:ns=2;i=5", std::nullopt, index_not_stored},
        {"bad_type_after_alias", "plant:x=1", std::nullopt,
         "byte 0: expected an identifier type (i, s, g or b), found 'x'"},
        {"offsets_after_alias", "plant:i=x", std::nullopt, "byte 2: invalid numeric identifier"},
        {"uri", "nsu=urn:a%3Bb;i=1", NodeRef{NodeRef::Uri{"urn:a;b", std::uint32_t{1}}}, nullptr},
        {"empty_uri", "nsu=;i=1", NodeRef{NodeRef::Uri{"", std::uint32_t{1}}}, nullptr},
        {"uri_error_has_offsets", "nsu=urn:%zz;i=7", std::nullopt, "byte 8: invalid percent escape in namespace URI"},
        {"guid", "g=72962B91-FA75-4AE6-8D28-B404DC7DAF63",
         NodeRef{NodeRef::Plain{Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}}},
         nullptr},
        {"opaque_after_alias", "di:b=AQI=", NodeRef{NodeRef::Alias{"di", ByteString{1, 2}}}, nullptr},
        {"empty", "", std::nullopt, "byte 0: input ends, expected an identifier type (i, s, g or b)"},
    };
}

TEST(NodeRefText, ParsesAndWritesBack) {
    for (const RefCase& c : ref_cases()) {
        auto got = parse_node_ref(c.text);
        if (c.error) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), c.error) << c.name;
        } else {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(*got, *c.node) << c.name;
            // Comparing with the input itself requires the rows for valid references to be in
            // canonical form already, such as uppercase escapes and GUID digits.
            EXPECT_EQ(node_ref_text(*got), c.text) << c.name;
        }
    }
}

TEST(NodeRefText, UriIsEscapedWhenWritten) {
    EXPECT_EQ(node_ref_text(NodeRef{NodeRef::Uri{"urn:plant", std::string("Tank1.Level")}}),
              "nsu=urn:plant;s=Tank1.Level");
    // Both characters with a meaning in the URI form are escaped: % becomes %25 and ; becomes %3B.
    // Left plain, the semicolon would end the URI early when the text is read again.
    EXPECT_EQ(node_ref_text(NodeRef{NodeRef::Uri{"a%b;c", std::uint32_t{1}}}), "nsu=a%25b%3Bc;i=1");
    EXPECT_EQ(node_ref_text(NodeRef{NodeRef::Alias{"plant", std::string("Tank1.Level")}}), "plant:s=Tank1.Level");
}

// After the first character digits and dashes are allowed too. The last bad name is a letter
// outside ASCII, which does not count as a letter here.
TEST(AliasName, LettersOrUnderscoreFirst) {
    for (const char* good : {"a", "_", "DI", "line-2", "Plant_2-a", "_x9"}) EXPECT_TRUE(is_alias_name(good)) << good;
    for (const char* bad : {"", "2plant", "-a", "a b", "a.b", "a:b", "\xC3\xA4"}) EXPECT_FALSE(is_alias_name(bad)) << bad;
}

// Position is the index: "urn:plant" is 2, "urn:plant:UA/DI/" is 3, and 4 is the first index
// without an entry.
const std::vector<std::string> namespace_array = {"http://opcfoundation.org/UA/", "urn:local", "urn:plant",
                                                  "urn:plant:UA/DI/"};

TEST(ResolveNodeRefs, EachReferenceInOrder) {
    // "plant" is declared twice with different URIs, so the result shows which one counts: index 2
    // for the first, 1 for the second. "gone" is declared, but its URI is not in the server's
    // array.
    const std::vector<Namespace> namespaces = {{"plant", "urn:plant"}, {"gone", "urn:gone"}, {"plant", "urn:local"}};
    const std::vector<NodeRef> nodes = {
        NodeRef{NodeRef::Plain{std::uint32_t{85}}},
        NodeRef{NodeRef::Alias{"plant", std::string("Tank1.Level")}},  // the first "plant" counts
        NodeRef{NodeRef::Uri{"urn:plant:UA/DI/", std::uint32_t{7}}},
        NodeRef{NodeRef::Alias{"nope", std::uint32_t{1}}},
        NodeRef{NodeRef::Alias{"gone", std::uint32_t{1}}},
        NodeRef{NodeRef::Uri{"", std::uint32_t{1}}},
    };
    auto resolved = resolve_node_refs(namespaces, nodes, namespace_array);
    // There is one result for each reference, in the same order, and a failing one does not stop
    // those after it.
    ASSERT_EQ(resolved.size(), nodes.size());
    EXPECT_EQ(resolved[0], (NodeId{0, std::uint32_t{85}}));
    EXPECT_EQ(resolved[1], (NodeId{2, std::string("Tank1.Level")}));
    EXPECT_EQ(resolved[2], (NodeId{3, std::uint32_t{7}}));
    ASSERT_FALSE(resolved[3]);
    EXPECT_EQ(resolved[3].error(), (ResolveError{ResolveError::UnknownAlias{"nope"}}));
    ASSERT_FALSE(resolved[4]);
    // A declared alias with a missing URI fails as an unknown URI, not as an unknown alias, so the
    // message says which of the two lookups failed.
    EXPECT_EQ(resolved[4].error(), (ResolveError{ResolveError::UnknownUri{"urn:gone"}}));
    ASSERT_FALSE(resolved[5]);
    EXPECT_EQ(resolved[5].error(), (ResolveError{ResolveError::UnknownUri{""}}));
    EXPECT_EQ(resolved[3].error().message(), "namespace alias `nope` is not declared in the watch list");
    EXPECT_EQ(resolved[4].error().message(), "namespace URI urn:gone is not in the server's namespace table");
}

struct AliasCase {
    const char* uri;
    const char* alias;
};

TEST(NodeRefFor, MakesAliasesFromUris) {
    // The alias comes from the last part of the URI between slashes and colons, with trailing
    // separators ignored: "urn:plant:UA/DI/" gives "DI". A part that cannot start an alias gets
    // "ns" in front, so "2024" becomes "ns2024". If nothing usable is left, the alias is "ns"
    // alone.
    const AliasCase cases[] = {
        {"urn:plant:UA/DI/", "DI"},
        {"urn:plant:line-2", "line-2"},
        {"urn:site:2024", "ns2024"},
        {"://;;//", "ns"},
        {"", "ns"},
        {"http://example.com/_x", "_x"},
        {"urn:-dash", "ns-dash"},
    };
    for (const AliasCase& c : cases) {
        // A fresh list for each row, as an alias taken by an earlier row would bring a number into
        // the next one.
        std::vector<Namespace> namespaces;
        const std::vector<std::string> array = {"http://opcfoundation.org/UA/", c.uri};
        auto got = node_ref_for(namespaces, array, NodeId{1, std::uint32_t{9}});
        ASSERT_TRUE(got) << c.uri;
        EXPECT_EQ(*got, (NodeRef{NodeRef::Alias{c.alias, std::uint32_t{9}}})) << c.uri;
        EXPECT_EQ(namespaces, (std::vector<Namespace>{{c.alias, c.uri}})) << c.uri;
        EXPECT_TRUE(is_alias_name(c.alias));
    }
}

TEST(NodeRefFor, NumbersAliasesThatAreTaken) {
    const std::vector<std::string> array = {"http://opcfoundation.org/UA/", "urn:a:DI", "urn:b:DI", "urn:c/DI/"};
    std::vector<Namespace> namespaces;
    // The list grows with each call. All three URIs end in "DI", so the second and third find the
    // name taken and get DI2 and DI3; numbering starts at 2.
    for (std::uint16_t ns = 1; ns <= 3; ++ns) ASSERT_TRUE(node_ref_for(namespaces, array, NodeId{ns, std::uint32_t{1}}));
    EXPECT_EQ(namespaces, (std::vector<Namespace>{{"DI", "urn:a:DI"}, {"DI2", "urn:b:DI"}, {"DI3", "urn:c/DI/"}}));

    // A URI already declared reuses its alias and adds nothing.
    auto again = node_ref_for(namespaces, array, NodeId{2, std::string("x")});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (NodeRef{NodeRef::Alias{"DI2", std::string("x")}}));
    EXPECT_EQ(namespaces.size(), 3u);
}

TEST(NodeRefFor, NamespaceZeroAndUnknownIndexes) {
    std::vector<Namespace> namespaces;
    // Namespace 0 gives a plain reference without looking at the array, which may be empty, and
    // declares nothing.
    auto plain = node_ref_for(namespaces, {}, NodeId{0, std::uint32_t{85}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (NodeRef{NodeRef::Plain{std::uint32_t{85}}}));

    auto unknown = node_ref_for(namespaces, namespace_array, NodeId{4, std::uint32_t{1}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "namespace index 4 is not in the namespace table");
    // Neither the plain reference nor the failed lookup may leave a declaration behind.
    EXPECT_TRUE(namespaces.empty());
}

TEST(NodeRefFor, ResolvesBackToTheSameNode) {
    std::vector<Namespace> namespaces;
    const NodeId node{3, std::string("Pump.Speed")};
    // Index 3 is "urn:plant:UA/DI/", which declares the alias "DI" in the list. That list is
    // needed again below, since the reference itself holds only the alias.
    auto ref = node_ref_for(namespaces, namespace_array, node);
    ASSERT_TRUE(ref);
    auto reread = parse_node_ref(node_ref_text(*ref));
    ASSERT_TRUE(reread);
    // Another session may number the namespaces differently.
    const std::vector<std::string> other_session = {"http://opcfoundation.org/UA/", "urn:plant:UA/DI/"};
    auto resolved = resolve_node_refs(namespaces, std::vector<NodeRef>{*reread}, other_session);
    ASSERT_EQ(resolved.size(), 1u);
    // The same URI is at position 1 in this array, so the id comes back with index 1 instead of 3
    // and still names the same node.
    EXPECT_EQ(resolved[0], (NodeId{1, std::string("Pump.Speed")}));
}

}  // namespace
