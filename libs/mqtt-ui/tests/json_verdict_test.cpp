// The publish form's JSON verdict: read through, it agrees with the reader that decides what goes
// out as JSON; patched after an edit, it agrees with a fresh reading of the edited payload, also
// where the edit changes the nesting, breaks the document or mends it, far from or near its notes.
#include <mqtt_ui/topics/json_verdict.hpp>
#include <mqtt_ui/topics/text_edit.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

namespace topics = mqtt_ui::topics;

bool json_reader_takes(std::string_view text) {
    return mqtt_ui::views::parse_json({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).has_value();
}

TEST(JsonVerdict, AgreesWithTheReaderOnWholeDocuments) {
    const std::vector<std::string> documents = {
        "{}", "[]", " {\"a\": 1} \n", "[1, -2, 3.5, 1e3, -0, 0.0e-5]", R"({"a": {"b": [true, false, null]}})",
        R"(["\u00e9\n\"\\", "\ud83d\ude00", "caf\u00c3\u00a9"])", "[\"\xC3\xA9t\xC3\xA9\"]",
        // Refused: scalars at the top, trailing commas and characters, bad tokens and nesting.
        "1", "\"text\"", "true", "", "   ", "{", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{1: 2}", "[01]", "[1.]",
        "[.5]", "[1e]", "[-]", "[+1]", "[1e400]", "[1e-400]", "[123456789012345678901234567890]", "[tru]", "[truex]",
        "[nul]", "[\"open]", "[\"bad \\x escape\"]", "[\"lone \\ud800\"]", "[\"ctl \x01\"]", "[\"\xFF\"]", "[1]]",
        "[1] x", "\xEF\xBB\xBF[]", "[}", "{]", "[\t\r\n]", "[\v1]", std::string(127, '[') + std::string(127, ']'),
        std::string(128, '[') + std::string(128, ']'), "{\"a\":1}{}", "[\"a\":1]", "{\"a\",1}"};
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        EXPECT_EQ(topics::JsonVerdict(text).valid(), json_reader_takes(text));
    }
}

// An array of objects, long enough for many notes.
std::string many_objects(std::size_t objects) {
    std::string json = "{\"items\": [";
    for (std::size_t i = 0; i < objects; ++i)
        json += fmt::format("{}{{\"id\": {}, \"name\": \"pump-{}\", \"v\": [{}.5, true]}}", i ? ", " : "", i, i % 40, i % 1000);
    return json + "], \"end\": null}";
}

struct Edit {
    const char* name;
    double where;  // how far into the text, 0 to 1
    std::size_t removed;
    std::string inserted;
};

TEST(JsonVerdict, AnEditedVerdictIsTheVerdictOfTheEditedText) {
    // Applied one after the other, each checked against a fresh reading.
    const std::vector<Edit> edits = {
        {"a digit typed into a number", 0.5, 0, "7"},
        {"a letter typed into a number", 0.5, 0, "x"},
        {"the letter taken back", 0.5, 1, ""},
        {"an array opened", 0.3, 0, "["},
        {"the array closed far on", 0.8, 0, "]"},
        {"a string opened", 0.6, 0, "\""},
        {"a quote deleted", 0.6, 1, ""},
        {"objects pasted", 0.4, 0, ", {\"id\": 1}, {\"id\": 2}\n"},
        {"the start removed", 0.0, 1, ""},
        {"the start put back", 0.0, 0, "{"},
        {"the end removed", 1.0, 1, ""},
        {"the end put back", 1.0, 0, "}"},
        {"something typed after the end", 1.0, 0, "x"},
        {"more typed after the end", 1.0, 0, "yz"},
        {"the text after the end removed", 1.0, 3, ""},
        {"a span replaced", 0.2, 500, "{\"replaced\": [1, 2, 3]}, "},
        {"a byte removed", 0.7, 1, ""},
    };
    std::string text = many_objects(3000);
    ASSERT_GT(text.size(), 30 * topics::JsonVerdict::note_every);
    topics::JsonVerdict verdict(text);
    ASSERT_TRUE(verdict.valid());
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::size_t removed = edit.removed;
        const std::size_t at = std::min(std::size_t(edit.where * double(text.size())), text.size() - removed);
        const std::string before = text;
        text.replace(at, removed, edit.inserted);
        const topics::TextEdit found = topics::edit_between(before, text);
        verdict.update(text, found);
        EXPECT_EQ(verdict.valid(), topics::JsonVerdict(text).valid());
        EXPECT_EQ(verdict.valid(), json_reader_takes(text));
    }
}

TEST(TextEdit, FindsTheOneSpanThatChanged) {
    struct Case {
        std::string before, after;
        topics::TextEdit edit;
    };
    const std::string long_text(10'000, 'a');
    const std::vector<Case> cases = {
        {"", "", {0, 0, 0}},
        {"abc", "abc", {3, 0, 0}},
        {"abc", "abXc", {2, 0, 1}},
        {"abc", "ac", {1, 1, 0}},
        {"abc", "xbc", {0, 1, 1}},
        {"abc", "abcd", {3, 0, 1}},
        {"aaaa", "aaaaa", {4, 0, 1}},  // a repeat is found at the end, never overlapping the start
        {"", "new", {0, 0, 3}},
        {"old", "", {0, 3, 0}},
        {long_text, long_text.substr(0, 6000) + "X" + long_text.substr(6000), {6000, 0, 1}},
        {long_text + "b" + long_text, long_text + "cc" + long_text, {10'000, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.substr(0, 20));
        EXPECT_EQ(topics::edit_between(c.before, c.after), c.edit);
    }
}

}  // namespace
