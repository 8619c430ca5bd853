// The NodeId typed into the history view, the add-items dialog and the go-to dialog: the three
// notations, each resolved the way the user means it, and the sentence for each kind of mistake.
#include <opc_ui/history/view.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::history::node_entry;

// The position in this list is the namespace index, so urn:example:plant resolves to 3. Reordering
// the entries changes the expected nodes below.
const std::vector<std::string> plant_server{"http://opcfoundation.org/UA/", "urn:halvex:bench", "urn:example:other",
                                            "urn:example:plant"};

struct Resolves {
    const char* typed;
    opc_core::NodeId node;
};

TEST(HistoryEntryNode, EachNotationGivesTheNodeInIndexForm) {
    // Spaces and tabs around the text are dropped, and a missing ns= means namespace 0. The list
    // above has four entries, so index 9 lies past its end and is still accepted.
    const std::vector<Resolves> cases{
        {"ns=2;s=Storage.T301.Level", {2, std::string("Storage.T301.Level")}},
        {"  ns=2;s=Storage.T301.Level \t", {2, std::string("Storage.T301.Level")}},
        {"i=2258", {0, std::uint32_t{2258}}},
        {"nsu=urn:example:plant;s=Tag", {3, std::string("Tag")}},
        {"nsu=urn:example:plant;i=7", {3, std::uint32_t{7}}},
        // The index form is taken as typed, even where the server has no such namespace.
        {"ns=9;i=1", {9, std::uint32_t{1}}},
    };
    for (const Resolves& c : cases) {
        const auto entered = node_entry(c.typed, plant_server);
        // Stops before the dereference below when there is no value. The streamed error() is
        // evaluated only when the assertion fails, which is when an error exists.
        ASSERT_TRUE(entered) << c.typed << ": " << entered.error();
        EXPECT_EQ(*entered, c.node) << c.typed;
    }
}

TEST(HistoryEntryNode, TheIndexFormNeedsNoNamespaceArray) {
    const auto entered = node_entry("ns=2;s=Storage.T301.Level", {});
    ASSERT_TRUE(entered) << entered.error();
    // The parentheses keep the macro from splitting the braced initializer at its comma.
    EXPECT_EQ(*entered, (opc_core::NodeId{2, std::string("Storage.T301.Level")}));
}

struct Refused {
    const char* typed;
    std::string message;
};

TEST(HistoryEntryNode, EachMistakeGetsItsSentence) {
    const std::string empty = "Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level.";
    // Text of nothing but blanks counts as empty. The last case shows that the message quotes the
    // input after trimming.
    const std::vector<Refused> cases{
        {"", empty},
        {"   \t ", empty},
        {"hello", "\"hello\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag."},
        {" ns=2;x=1 ", "\"ns=2;x=1\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag."},
    };
    for (const Refused& c : cases) {
        const auto entered = node_entry(c.typed, plant_server);
        ASSERT_FALSE(entered) << c.typed;
        EXPECT_EQ(entered.error(), c.message) << c.typed;
    }
}

TEST(HistoryEntryNode, AnUnknownNamespaceUriSaysItDoesNotResolveHere) {
    const auto entered = node_entry("nsu=urn:example:elsewhere;s=Tag", plant_server);
    ASSERT_FALSE(entered);
    EXPECT_TRUE(entered.error().starts_with("nsu=urn:example:elsewhere;s=Tag does not resolve on this server: "))
        << entered.error();
    // The message opens with the 31 typed characters, where the URI starts at position 4.
    // Searching from 40 skips that echo, so the URI must be named again in the reason.
    EXPECT_NE(entered.error().find("urn:example:elsewhere", 40), std::string::npos) << entered.error();
    EXPECT_TRUE(entered.error().ends_with(".")) << entered.error();
}

}  // namespace
