// The tools' actions performed by the running plug-in: copying a text, decoding pasted chunks and
// switching a fault of the bench simulator through the real engine.
#include "plugin_run.hpp"

#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui_test::PluginRun;

// Each test builds a fresh plug-in, queues actions through PluginProbe and lets a tick perform
// them. Copying and decoding show up in the requests the fixture host has collected, a mixed list
// from which a check first picks the kind it is about. One tick is enough for those, whereas the
// fault has to travel to the simulator and back, so that test runs frames until the snapshot
// reports it.
std::vector<halvex::request::ShowToast> tool_toasts(const PluginRun& run) {
    std::vector<halvex::request::ShowToast> out;
    for (const auto& r : run.host.requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(*t);
    return out;
}

struct CopyCase {
    const char* name;
    const char* label;
    const char* text;
    const char* title;
};

// The title is the label followed by " copied", so an empty label leaves the leading space in
// place.
const CopyCase copy_cases[] = {
    {"labelled", "NodeId", "ns=2;s=Pump", "NodeId copied"},
    {"empty_label", "", "x", " copied"},
};

class CopyTextAction : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTextAction, ToastsTheLabelAndTheText) {
    PluginRun run;
    run.build(run.options());
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::CopyText{GetParam().label, GetParam().text}});
    run.tick();
    const auto shown = tool_toasts(run);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, GetParam().title);
    EXPECT_EQ(shown[0].body, GetParam().text);
    EXPECT_EQ(shown[0].icon, tessel_ui::icons::copy);
}

INSTANTIATE_TEST_SUITE_P(Labels, CopyTextAction, testing::ValuesIn(copy_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodePastedChunksAction, HexOpensTheDecoderAndOtherTextNothing) {
    PluginRun run;
    run.build(run.options());
    // Both texts are queued before the single tick, so one opened decoder also shows that the
    // refused text does not hold back the action behind it.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::DecodePastedChunks{"not hex at all"}});
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::DecodePastedChunks{"48 45 4c 46"}});
    run.tick();
    std::vector<halvex::request::OpenDecoder> opened;
    for (const auto& r : run.host.requests)
        if (const auto* d = std::get_if<halvex::request::OpenDecoder>(&r)) opened.push_back(*d);
    ASSERT_EQ(opened.size(), 1u) << "only the hexadecimal text is decoded";
    EXPECT_EQ(opened[0].decoder, "ua");
    EXPECT_EQ(opened[0].bytes, (std::vector<std::uint8_t>{0x48, 0x45, 0x4c, 0x46}));
    EXPECT_TRUE(tool_toasts(run).empty());
}

TEST(SetSimFaultAction, TheBenchTakesTheFault) {
    PluginRun run;
    run.build(run.options());
    // The snapshot has no bench until the simulator has reported; the optional is dereferenced
    // right below, hence the ASSERT.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::snapshot(*run.plugin).bench.has_value(); }));
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).bench->faults & 1u, 0u);
    // Fault 0 is bit 0 of the mask. It was checked to be clear above, so the wait below proves a
    // change.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::SetSimFault{0, true}});
    EXPECT_TRUE(run.frames_until([&] {
        const auto& bench = opc_ui_test::PluginProbe::snapshot(*run.plugin).bench;
        return bench && (bench->faults & 1u) != 0;
    })) << "sensor-failure switched on";
}

}  // namespace
