// One frame of a 10,000-row navigation tree through the headless harness: every row is passed to
// the tree, only the ones in view are laid out and painted.
#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::chrome::tree;

void BM_TreeFrame10000Rows(benchmark::State& state) {
    testing::Harness h;
    std::vector<std::string> labels;
    labels.reserve(10000);
    for (int i = 0; i < 10000; ++i) labels.push_back("Holding register " + std::to_string(40001 + i));
    const std::array<TreePart, 2> parts{TreePart{.kind = PartKind::MutedMono, .text = "u16"},
                                        TreePart{.kind = PartKind::Dot, .colour = Colour::rgb(0x5fb865)}};
    auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        for (std::size_t i = 0; i < labels.size(); ++i) {
            TreeRow row;
            row.label = labels[i];
            row.depth = i % 4;
            row.guides = true;
            row.expander = i % 4 == 3 ? Expander::Leaf : Expander::Expanded;
            constexpr RowIcon icon_kinds[] = {RowIcon::Glyph, RowIcon::LetterTile, RowIcon::StatusCircle};
            row.icon_kind = icon_kinds[i % 3];
            row.icon = row.icon_kind == RowIcon::LetterTile ? std::string_view("PL") : icons::tag;
            row.icon_colour = Colour::rgb(0x4fa25a);
            row.query = "register";
            row.parts = parts;
            row.more = true;
            if (i % 10 == 0) row.count = "12";
            if (i % 7 == 0) row.link = "Open";
            row.selected = i == 5;
            benchmark::DoNotOptimize(show(ui, row));
        }
    };
    h.frame(body);
    for (auto _ : state) h.frame(body);
}
BENCHMARK(BM_TreeFrame10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
