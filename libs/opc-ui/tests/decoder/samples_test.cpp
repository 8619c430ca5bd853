// The decoder's five samples, decoded by the paste parser the decoder page runs: each whole chunk
// decodes to its end with the content it claims, and the cut one is reported as cut.
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/decoder/samples.hpp>

#include "plugin_run.hpp"

#include <opc_core/codec/paste.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace paste = opc_core::codec::paste;
namespace decoder = opc_ui::decoder;

// Returns the parsed messages held in the variant `state.result`, or one shared empty vector when
// it holds something else. Input that did not parse thus reads as zero messages and stops at the
// size assertion in the test, where a plain `std::get` would throw. The reference points into
// `state`, so `state` must outlive it.
const std::vector<paste::PastedMessage>& messages_of(const paste::PasteState& state) {
    static const std::vector<paste::PastedMessage> none;
    const auto* messages = std::get_if<std::vector<paste::PastedMessage>>(&state.result);
    return messages ? *messages : none;
}

// The text has to lie within the value of one field; a text that runs over two neighbouring fields
// is not found.
bool pasted_shows(const paste::PastedMessage& message, std::string_view text) {
    return std::ranges::any_of(message.decoded.fields,
                               [&](const auto& f) { return f.value_text.find(text) != std::string::npos; });
}

// The samples are checked twice by position, against the literal table and against
// `decoder_sample_texts()`. Reordering or renaming a sample therefore has to happen in the
// plug-in's list, the text list and this table together.
TEST(DecoderSamples, FiveSamplesInChipOrderFromTheirHexText) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    const std::vector<halvex::DecoderSample> samples = run.plugin->decoder_samples();
    const struct {
        const char* id;
        const char* label;
        std::size_t length;
    } expected[] = {
        {"ua-publish", "PublishResponse", 193},
        {"ua-read", "ReadRequest", 141},
        {"ua-hello", "HEL", 63},  // 32 and the bench's 31-byte endpoint URL
        {"ua-err", "ERR Bad_SecurityChecksFailed", 45},
        {"ua-broken", "Truncated chunk", 70},
    };
    // This has to be an ASSERT, because the loop runs to `samples.size()` and indexes `expected`
    // with the same `i`. With more samples than rows it would read past the table.
    ASSERT_EQ(samples.size(), std::size(expected));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].id, expected[i].id);
        EXPECT_EQ(samples[i].label, expected[i].label);
        EXPECT_EQ(samples[i].bytes.size(), expected[i].length) << expected[i].id;
        EXPECT_EQ(samples[i].label, decoder::decoder_sample_texts()[i].title) << "the chips show the same titles";
    }
}

// Covers the four whole samples. The fifth, at index 4, is cut on purpose and would fail the
// checks on size and errors, so it has a test of its own below.
TEST(DecoderSamples, EachWholeSampleDecodesToItsEndWithWhatItClaims) {
    const struct {
        const char* name;
        const char* service;
        std::vector<const char*> shown;  // texts among the decoded fields
    } cases[] = {
        {"publish", "PublishResponse", {"Bad_SensorFailure", "1463.2", "4232", "2026-10-13"}},
        {"read", "ReadRequest", {"Sim.Setpoint", "2258", "10000"}},
        {"hello", "Hello", {"opc.tcp://127.0.0.1:4841/halvex", "65535"}},
        {"err", "Error", {"Bad_SecurityChecksFailed", "Certificate validation failed"}},
    };
    const auto samples = decoder::decoder_sample_texts();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Cases and samples are paired by index alone. The name check stops the test at the first
        // wrong pair, before the other checks compare one sample with the claims of another.
        ASSERT_EQ(samples[i].name, c.name);
        paste::PasteState state;
        // The last argument is the sample's index, which the paste state keeps as a `std::uint8_t`
        // beside the text.
        paste::parse_chunks(state, std::string(samples[i].hex), std::uint8_t(i));
        const auto& messages = messages_of(state);
        ASSERT_EQ(messages.size(), 1u) << c.name;
        const paste::PastedMessage& m = messages.front();
        // The hex text has two digits for each byte and one separator between bytes, so n bytes
        // take 3n - 1 characters. The 63-byte hello is 188 characters long, and (188 + 1) / 3 =
        // 63. A sample with line breaks, double spaces or a trailing blank would give a wrong
        // length here.
        const std::size_t length = (samples[i].hex.size() + 1) / 3;
        EXPECT_EQ(m.chunks, (std::vector<paste::ChunkRange>{{0, length}})) << c.name;
        EXPECT_EQ(m.declared_size, length) << c.name << ": MessageSize is the chunk's length";
        EXPECT_FALSE(m.size_mismatch) << c.name;
        EXPECT_FALSE(m.join_error) << c.name;
        // The dereference after `<<` runs only when the check fails, which is when `decode_error`
        // holds a value; on success gtest never evaluates the streamed part.
        EXPECT_FALSE(m.decode_error) << c.name << ": " << *m.decode_error;
        EXPECT_FALSE(m.decoded.error) << c.name;
        EXPECT_EQ(m.decoded.trailing_bytes, 0u) << c.name;
        EXPECT_EQ(m.decoded.service, c.service) << c.name;
        for (const char* text : c.shown) EXPECT_TRUE(pasted_shows(m, text)) << c.name << " shows " << text;
    }
}

// The prefix check ties the cut sample to the read sample at index 1, so a change to the bytes of
// one has to be made in the other. The cut leaves the header in place, which is why the declared
// size is still 141 while only 70 bytes are there.
TEST(DecoderSamples, TheBrokenSampleIsTheReadCutAfterSeventyBytes) {
    const auto samples = decoder::decoder_sample_texts();
    ASSERT_EQ(samples[4].name, "broken");
    EXPECT_TRUE(samples[1].hex.starts_with(samples[4].hex));
    paste::PasteState state;
    paste::parse_chunks(state, std::string(samples[4].hex), 4);
    const auto& messages = messages_of(state);
    ASSERT_EQ(messages.size(), 1u);
    const paste::PastedMessage& m = messages.front();
    EXPECT_EQ(m.chunks, (std::vector<paste::ChunkRange>{{0, 70}}));
    EXPECT_EQ(m.declared_size, 141u) << "its header still announces the whole read";
    // An ASSERT, since the next line dereferences the mismatch.
    ASSERT_TRUE(m.size_mismatch);
    EXPECT_EQ(m.size_mismatch->length, 70u);
    // A failure can be recorded on the message or inside its decoded result. Either one counts
    // here, so the test does not depend on which stage notices the cut.
    EXPECT_TRUE(m.decode_error || m.decoded.error) << "a truncated chunk does not decode to its end";
}

}  // namespace
