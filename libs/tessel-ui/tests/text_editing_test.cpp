// What a multi-line field takes of a pasted text: its characters as the field holds them, and
// U+FFFD for what it cannot hold or what is not UTF-8, so that a paste never puts bytes into the
// text that the field would refuse to edit.
#include <tessel_ui/widgets/text_editing.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEditingPaste, KeepsCharactersAndReplacesWhatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string pasted;
        std::string taken;
    };
    const Case cases[] = {
        {"ASCII and line feeds", "one\ntwo", "one\ntwo"},
        {"two- and three-byte characters", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"control characters but the line feed dropped", "a\r\n\tb\x7F", "a\nb"},
        {"a character past U+FFFF", "x\xF0\x9F\x98\x80y", "x\xEF\xBF\xBDy"},
        {"a byte that starts no character", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a surrogate's bytes, one replacement a byte", "a\xED\xA0\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a character cut short at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tessel_ui::widgets::TextEditing editing;
        std::string text = "[]";
        editing.reset(text);
        editing.move(text, tessel_ui::widgets::CaretMove::Right, false);
        EXPECT_TRUE(editing.paste(text, c.pasted));
        EXPECT_EQ(text, "[" + c.taken + "]");
        EXPECT_EQ(editing.caret(), 1 + c.taken.size());
    }
}

}  // namespace
