/*
 * Draws one frame of the block-write tab inside a scroll area, on state that outlives the frame. A
 * pending request for the example block is served before drawing, so the block is there in the
 * same frame. Seeding and drawing share one command list and one write sequence.
 */
#include <mb_ui/device/block_tab.hpp>

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/writes/block_write.hpp>

#include <tessel_ui/widgets/scroll_area.hpp>

#include <utility>

namespace mb_ui::device {

void show_block_write(tessel_ui::Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab) {
    auto& state = tab.page.block;
    const auto out = ctx.host.sink.writes();
    // The exchange clears the flag as it reads it, so later frames do not add the example again.
    if (std::exchange(tab.view.block_extra, false)) {
        // Blocks must exist before an action is applied to them; a state already created is kept.
        if (!state.created) writes::create_blocks(state, dev.map, dev.unit);
        writes::BlockActions seed;
        seed.add_example = true;
        writes::apply_block_actions(state, seed, dev.map, dev.unit, false, dev.profile.id, out.commands, out.write_seq);
    }
    const writes::BlockTarget target{dev.profile, dev.link, dev.unit, dev.writes};
    tessel_ui::widgets::scroll_area(ui, "device-block-write", [&](tessel_ui::Ui& area) {
        area.add_space(16);
        area.horizontal(
            [&](tessel_ui::Ui& row) {
                row.add_space(20);
                row.vertical([&](tessel_ui::Ui& page) {
                    writes::block_write_frame(page, state, target, out.commands, out.write_seq);
                });
            },
            tessel_ui::CrossAlign::Start);
        area.add_space(20);
    });
}

}  // namespace mb_ui::device
