// The state the views open in: the explorer on the bench simulator, and the decoder's sample.
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/decoder/samples.hpp>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

using opc_ui::live::ExplorerState;
using opc_ui::live::decoder_start;
using opc_ui::live::explorer_start;

// Expanded keys carry a prefix, as in "c:uasim", while the selection is the bare id "uasim".
// Mixing the two forms would make a lookup miss. The expanded keys are a set, so their order does
// not matter.
TEST(StartState, ExplorerOpensOnTheBench) {
    const ExplorerState state = explorer_start();
    EXPECT_EQ(state.expanded, (std::unordered_set<std::string>{"s:bench", "c:uasim"}));
    EXPECT_EQ(state.selected, "uasim");
}

TEST(StartState, DecoderHoldsTheParsedSample) {
    const auto page = decoder_start();
    EXPECT_EQ(page.text, opc_ui::decoder::decoder_sample_texts().front().hex);
    EXPECT_EQ(page.sample, 0);
    // get_if returns null when the result holds another alternative, and otherwise a pointer into
    // `page`, which must outlive it.
    const auto* messages = std::get_if<std::vector<opc_core::codec::paste::PastedMessage>>(&page.result);
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 1u);
    EXPECT_EQ(messages->front().total_length, 193u);
    // The dereference after << runs only when the check fails, that is, when decode_error has a
    // value.
    EXPECT_FALSE(messages->front().decode_error) << *messages->front().decode_error;
    EXPECT_FALSE(messages->front().size_mismatch);
}

}  // namespace
