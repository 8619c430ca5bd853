// The Block write page: one card per block with its registers, editable values, the RTU frame the
// block becomes and its three checks; after a write, each block's outcome. The live-plant box and
// the write button gate the send; nothing goes out while any block is invalid.
#include <mb_ui/views/notices.hpp>
#include <mb_ui/writes/block_write.hpp>
#include <mb_ui/writes/frame_bytes.hpp>
#include <mb_ui/writes/live_plant.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <mb_core/frame.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <algorithm>

namespace mb_ui::writes {
namespace {

namespace icons = tessel_ui::icons;
namespace theme = tessel_ui::theme;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::Ui;

// The page's sizes beside the theme's card metrics: how wide the page grows, the column heads'
// height, where the name and value columns sit as shares of the card's width, the value field's
// width and the room around the frame, check and outcome lines.
namespace metrics {
// The page does not shrink below this: with 300 available, the cards are still laid out 400 wide.
// The column shares below are taken of the width after clamping.
inline constexpr float min_width = 400;
inline constexpr float max_width = 760;
inline constexpr float heads_height = 22;
// Names start at this share of the width plus the card's inset, so at 760 wide at 136.8 plus the
// inset.
inline constexpr float name_column = 0.18f;
// Marks where the value column ends, not where it starts: at 760 wide its right edge is 646 less
// the card's inset. The raw word is set against the card's right edge beyond it.
inline constexpr float value_column = 0.85f;
inline constexpr float value_field = 64;
inline constexpr float line_room = 6;
}  // namespace metrics

// Lays the text out first, because right alignment and vertical centring need its size. x is the
// left edge, or the right edge when `right` is set: a text 30 wide at x 100 then starts at 70. It
// paints without allocating, so the caller must have reserved the row, and a long text is not
// shortened.
void paint_at(Ui& ui, const tessel_ui::Rect& row, float x, bool right, std::string_view text, FontId font, tessel_ui::Colour colour) {
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
    const float left = right ? x - galley->size.x : x;
    ui.painter().galley({left, row.centre().y - galley->size.y / 2}, *galley, colour);
}

// The card's header: the block's number and title, and Remove (added blocks) or the clock switch
// (the example block with a clock).
void card_header(Ui& col, BlockWriteState& state, std::size_t j, BlockActions& actions, float width) {
    const auto& c = col.colours();
    const tessel_ui::theme::CardStyle& card = col.style().card;
    const WriteBlock& block = state.blocks[j];
    const auto header = col.allocate({width, card.row_height}, tessel_ui::Sense::Hover);
    // Only the top corners are rounded, by the same 6 as the panel card() paints, so that the fill
    // follows the card's outline.
    col.painter().rect_filled(header.rect, tessel_ui::Rounding{6, 6, 0, 0}, c.surface);
    const tessel_ui::Rect inner({header.rect.min.x + card.inset, header.rect.min.y},
                                {header.rect.max.x - card.inset, header.rect.max.y});
    // Title and control are two layouts over the same rectangle, one from each side, so neither
    // moves the other. Only title_reserve keeps a long title out of the control's room.
    col.child(inner, [&](Ui& area) {
        area.horizontal([&](Ui& row) {
            row.set_spacing({card.gap, 0});
            row.allocate({0, card.row_height}, tessel_ui::Sense::Hover);
            line(row, fmt::format("Block {}", j + 1), theme::semibold(12), c.text);
            tessel_ui::TextJob title = tessel_ui::TextJob::simple(block.title, FontId::proportional(12), c.text_muted);
            title.wrap.max_width = std::max(0.0f, width - card.title_reserve);
            title.wrap.max_rows = 1;
            text_item(row, title, c.text_muted);
        });
        area.right_to_left([&](Ui& row) {
            row.allocate({0, card.row_height}, tessel_ui::Sense::Hover);
            // The first block cannot be removed. A later block gets Remove even if it has a clock,
            // so the switch belongs to the first block alone, which is also the one
            // block_write_frame fills.
            if (j > 0) {
                tessel_ui::widgets::ButtonSpec remove;
                remove.label = "Remove";
                remove.icon = icons::x;
                remove.kind = tessel_ui::widgets::ButtonKind::Quiet;
                remove.small = true;
                if (tessel_ui::widgets::button(row, remove).clicked_or_activated()) actions.remove_example = true;
            } else if (block.clock) {
                // The checkbox works on a copy and state is only read here. The click travels back
                // as toggle_time and is handled after the page is drawn, so the whole frame sees
                // one setting.
                bool ticked = state.use_computer_time;
                if (tessel_ui::widgets::checkbox(row, ticked, "Use this computer's time", FontId::proportional(13), 24, false, true).changed)
                    actions.toggle_time = true;
            }
        });
    });
}

// Uses the same shares and insets as value_rows; a column that moves has to move in both.
void column_heads(Ui& col, float width) {
    const auto& c = col.colours();
    const float inset = col.style().card.inset;
    const auto heads = col.allocate({width, metrics::heads_height}, tessel_ui::Sense::Hover);
    const FontId head_font = FontId::proportional(11);
    paint_at(col, heads.rect, heads.rect.min.x + inset, false, "addr", head_font, c.text_muted);
    paint_at(col, heads.rect, heads.rect.min.x + width * metrics::name_column + inset, false, "name", head_font, c.text_muted);
    paint_at(col, heads.rect, heads.rect.min.x + width * metrics::value_column - inset, true, "value", head_font, c.text_muted);
    paint_at(col, heads.rect, heads.rect.max.x - inset, true, "raw", head_font, c.text_muted);
}

// One row per value: address, the map's name for it, the editable value and its raw word.
void value_rows(Ui& col, const BlockWriteState& state, WriteBlock& block, const BlockPage& page, float width) {
    const auto& c = col.colours();
    const tessel_ui::theme::CardStyle& card = col.style().card;
    const bool follows_clock = block.clock && state.use_computer_time;
    for (std::size_t i = 0; i < block.values.size(); ++i) {
        // The fields carry no label that could tell them apart, so the row's index has to make
        // their ids differ.
        const tessel_ui::IdScope scope(static_cast<int>(i));
        // The sum is made in unsigned, so it cannot wrap round at 16 bits, and is then held at the
        // last address: with start 65530, row 5 shows 65535 and so does row 6.
        const unsigned address = std::min<unsigned>(65535, unsigned{block.start} + static_cast<unsigned>(i));
        const auto row = col.allocate({width, card.row_height}, tessel_ui::Sense::Hover);
        col.painter().hline(row.rect.min.x, row.rect.max.x, row.rect.min.y + 0.5f, {1, c.divider});
        const FontId mono = FontId::monospace(12.5f);
        paint_at(col, row.rect, row.rect.min.x + card.inset, false, std::to_string(address), mono, c.text);
        // An address the map does not name shows "?" and the row stays editable; whether the block
        // may go out is left to its checks.
        const auto* reg = holding_at(*page.map, address);
        paint_at(col, row.rect, row.rect.min.x + width * metrics::name_column + card.inset, false, reg ? std::string_view(reg->name) : "?",
                 mono, c.text);
        // Parsed before the field below is drawn, so the raw word and the field's last argument
        // follow the text as it stood when the row began. A keystroke reaches them in the next
        // frame.
        const auto word = parse_word(block.values[i]);
        paint_at(col, row.rect, row.rect.max.x - card.inset, true, word ? fmt::format("{:04X}", *word) : std::string("\u2014"),
                 FontId::monospace(12), c.dark ? tessel_ui::Colour::rgb(0x56a8f5) : tessel_ui::Colour::rgb(0x00627a));
        const float right = row.rect.min.x + width * metrics::value_column - card.inset;
        col.child(tessel_ui::Rect({right - metrics::value_field, row.rect.min.y + 1}, {right, row.rect.max.y - 1}), [&](Ui& field) {
            // With the clock on, block_write_frame calls fill_clock on the first block before each
            // draw, so text typed here would compete with the time filled in.
            field.set_enabled(!follows_clock);
            // Edits the block's text in place. The checks were made before the page was drawn, so
            // they judge the new text in the next frame.
            tessel_ui::widgets::text_input(field, block.values[i], "", true, metrics::value_field, false, !word);
        });
    }
}

void divider(Ui& col, float width) {
    col.painter().hline(col.cursor().x, col.cursor().x + width, col.cursor().y + 0.5f, {1, col.colours().divider});
}

// The frame the block becomes, always RTU with its CRC, between two dividers.
void frame_line(Ui& col, const WriteBlock& block, float width) {
    const auto& c = col.colours();
    const float inset = col.style().card.inset;
    divider(col, width);
    col.add_space(metrics::line_room);
    // Parsed here again, after value_rows has run, so the frame already shows an edit made in this
    // same pass.
    const auto words = parse_words(block.values);
    // When the values do not parse, the request is built with none of them rather than with some.
    std::vector<std::uint16_t> values = words ? *words : std::vector<std::uint16_t>{};
    auto request = mb_core::pdu::Request{mb_core::pdu::Request::WriteMultipleRegisters{block.start, values}};
    // For display only: the bytes stay in this function, and sending goes through
    // apply_block_actions.
    const auto frame = mb_core::frame::build_rtu_frame(block.unit, request);
    col.horizontal([&](Ui& row) {
        row.add_space(inset);
        auto job = highlight_job(frame, c, 11.5f);
        job.wrap.max_width = std::max(0.0f, width - 2 * inset);
        text_item(row, job, c.text_secondary);
    });
    col.add_space(metrics::line_room);
    divider(col, width);
}

// The block's three checks on one line, each ticked or crossed.
void check_line(Ui& col, const BlockCheck& check, float width) {
    const auto& c = col.colours();
    const float inset = col.style().card.inset;
    col.add_space(metrics::line_room);
    col.horizontal([&](Ui& row) {
        row.add_space(inset);
        // All three checks go into one job so that they share one wrap width. A gap of 14 parts
        // one check from the next, and 4 parts an icon from its text.
        tessel_ui::TextJob job;
        job.wrap.max_width = std::max(0.0f, width - 2 * inset);
        // Points at the texts instead of copying them; they live in `check`, which outlasts this
        // call.
        const std::pair<const std::string*, bool> lines[] = {
            {&check.unit_text, check.unit_ok}, {&check.range_text, check.range_ok}, {&check.values_text, check.values_ok}};
        bool first = true;
        for (const auto& [text, ok] : lines) {
            const auto colour = ok ? c.good : c.bad;
            job.append(ok ? icons::check : icons::x_circle, first ? 0 : 14, TextFormat::simple(theme::icons(12), colour));
            job.append(*text, 4, TextFormat::simple(FontId::proportional(11), colour));
            first = false;
        }
        text_item(row, job, c.text);
    });
    col.add_space(metrics::line_room);
}

// The outcome of the pending write for block `j`, lit green when it succeeded.
void outcome_line(Ui& col, const BlockWriteState& state, std::size_t j, const BlockPage& page, float width) {
    // Without a pending write the card ends after its checks.
    if (!state.pending) return;
    const auto& c = col.colours();
    const tessel_ui::theme::CardStyle& card = col.style().card;
    const WriteBlock& block = state.blocks[j];
    // Worked out afresh in each frame and not stored in the block. The same j picks the block
    // above, so state.blocks and the pending write have to be in the same order.
    const BlockOutcome outcome = block_outcome(*page.writes, *state.pending, j);
    const ImVec2 top = col.cursor();
    col.horizontal([&](Ui& row) {
        row.set_spacing({card.gap, 0});
        row.add_space(card.inset);
        // Pending is tested before success, so a block still waiting shows the spinner and not the
        // cross.
        if (outcome.pending) spinner(row, 14, c.link);
        else glyph_box(row, outcome.success ? icons::check_circle_2 : icons::x_circle, 14, outcome.success ? c.good : c.bad);
        line(row, fmt::format("{{ unit: {}, address: {}, success: {}, code: {} }}", block.unit, block.start,
                              outcome.success ? "true" : "false", outcome.code),
             FontId::proportional(12), c.text);
        line(row, outcome.text, FontId::proportional(12), c.text_muted);
    });
    if (outcome.success)
        col.painter().rect_filled(tessel_ui::Rect(top, {top.x + width, col.cursor().y}), 0, c.good.multiply(0.07f));
    col.add_space(metrics::line_room);
}

// Stacks the block's parts without spacing, since each brings its own room. The slot is taken
// before the contents and filled after them: the panel needs their final height but has to lie
// behind them.
void card(Ui& ui, BlockWriteState& state, std::size_t j, const BlockPage& page, BlockActions& actions, float width) {
    const auto& c = ui.colours();
    // Relies on one check per block, in the same order. block_write_frame makes them just before
    // the page, and drawing neither adds nor removes a block.
    const BlockCheck& check = (*page.checks)[j];
    const ImVec2 start = ui.cursor();
    tessel_ui::widgets::ShapeSlot slot(ui);
    {
        // Rows count from 0 in each card, so the block's index must be part of their ids;
        // otherwise row 0 of two cards would share one.
        const tessel_ui::IdScope scope(static_cast<int>(j));
        ui.vertical([&](Ui& col) {
            col.set_spacing({0, 0});
            card_header(col, state, j, actions, width);
            column_heads(col, width);
            value_rows(col, state, state.blocks[j], page, width);
            frame_line(col, state.blocks[j], width);
            check_line(col, check, width);
            outcome_line(col, state, j, page, width);
        });
    }
    const tessel_ui::Rect frame({start.x, start.y}, {start.x + width, ui.cursor().y});
    // A block with a failed check gets a border blended from the error colour and the normal one,
    // whichever of the three checks failed.
    const auto border = check.ok() ? c.border : tessel_ui::chrome::mix(c.bad, c.border, 0.55f);
    const tessel_ui::Painter painter = ui.painter();
    slot.close([&] { painter.rect(frame, 6, c.panel, {1, border}); });
}

}  // namespace

// Draws and reports but does not send: clicks come back as flags in BlockActions. What typing does
// change directly in state are the blocks' values and the confirmation text.
BlockActions block_page(Ui& ui, BlockWriteState& state, const BlockPage& page) {
    const auto& c = ui.colours();
    BlockActions actions;
    const float width = std::clamp(ui.available_width(), metrics::min_width, metrics::max_width);
    const bool all_valid = all_pass(*page.checks);
    ui.vertical([&](Ui& col) {
        col.set_spacing({8, 12});
        tessel_ui::TextJob intro;
        intro.wrap.max_width = width;
        intro.append("Registers that must change together go out in one ", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        intro.append("FC16", 0, TextFormat::simple(theme::semibold(12), c.text));
        intro.append(" frame per block. Every block is validated before any byte reaches the bus; one bad block rejects the whole request.", 0,
                     TextFormat::simple(FontId::proportional(12), c.text_secondary));
        text_item(col, intro, c.text);
        for (std::size_t j = 0; j < state.blocks.size(); ++j) card(col, state, j, page, actions, width);

        const bool live_plant = page.profile->live_plant;
        bool confirmed = true;
        if (live_plant) {
            // Compared even when the box below is not drawn, so a confirmation already typed still
            // counts while a write is pending. Spaces around it are ignored.
            confirmed = hvx_core::unicode::trim(state.confirmation) == page.expected;
            // The box appears only once all blocks pass, and goes away while a write is pending.
            if (!state.pending && all_valid) {
                col.vertical([&](Ui& box) {
                    box.set_spacing({6, 6});
                    confirmed = confirm_live_plant(box, page.profile->name, page.profile->color, page.expected,
                                                   state.confirmation, false)
                                    .matches;
                });
            }
        }
        col.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            // The hint takes the button's place, so the page offers no second example block.
            if (state.example_added) {
                line(row, "Block 2 targets unit 0 on purpose: a field left empty must never become a broadcast.",
                     FontId::proportional(11), c.text_muted);
            } else {
                tessel_ui::widgets::ButtonSpec add;
                add.label = "Add block";
                add.icon = icons::plus;
                add.small = true;
                if (tessel_ui::widgets::button(row, add).clicked_or_activated()) actions.add_example = true;
            }
            const std::string label = fmt::format("Write {} {}", state.blocks.size(), state.blocks.size() == 1 ? "block" : "blocks");
            tessel_ui::widgets::ButtonSpec write;
            write.label = label;
            write.icon = icons::send;
            write.kind = live_plant ? tessel_ui::widgets::ButtonKind::Danger : tessel_ui::widgets::ButtonKind::Primary;
            // For a live plant the confirmation must match as well; elsewhere `confirmed` stays
            // true and the checks and the link decide.
            write.enabled = all_valid && confirmed && page.link_up;
            // Tests enabled again, so a press on a disabled button cannot raise the send flag.
            if (tessel_ui::widgets::button(row, write).clicked_or_activated() && write.enabled) actions.send = true;
            if (!page.link_up) line(row, "Not connected: connect first", FontId::proportional(12), c.warn);
        });
        if (!all_valid) {
            views::notice_strip(col, views::Tone::Error, "Nothing was sent.",
                                "Fix the blocks marked in red; validation runs before the bus mutex is taken.");
        }
    });
    return actions;
}

// Runs one frame in a fixed order: create blocks if needed, fill the clock, check, draw, then act.
// Filling comes before checking so that the checks judge the values the page shows.
void block_write_frame(Ui& ui, BlockWriteState& state, const BlockTarget& target, std::vector<mb_engine::engine::Command>& commands,
                       std::uint64_t& write_seq) {
    // Names, checks and the expected confirmation all come from the map, so without one nothing is
    // drawn or sent.
    if (!target.unit.map) return;
    const auto& unit = target.unit;
    const auto& profile = target.profile;
    const mb_core::Map& map = *unit.map;
    // Skipped once state.created is set, so values the user edited survive from frame to frame.
    if (!state.created) create_blocks(state, map, unit);
    if (state.use_computer_time && !state.blocks.empty() && state.blocks.front().clock) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills the caller's own tm, where std::localtime would hand out a shared
        // buffer.
        localtime_r(&now, &local);
        fill_clock(state.blocks.front(), map, local);
    }
    const auto checks = check_blocks(state.blocks, map, profile.allow_broadcast);
    // Holds pointers to locals of this call, such as `checks`, so it must not be kept beyond the
    // frame.
    BlockPage page;
    page.profile = &profile;
    page.writes = &target.writes;
    page.map = &map;
    page.checks = &checks;
    page.expected = expected_confirmation(state, map);
    page.link_up = std::holds_alternative<mb_engine::conn::ConnState::Connected>(target.link.value);
    const BlockActions actions = block_page(ui, state, page);
    // Compared again after the page has run, because the confirmation may have been edited while
    // it was drawn.
    const bool confirmed = !profile.live_plant || hvx_core::unicode::trim(state.confirmation) == page.expected;
    // Repeats the button's conditions and adds the read-only profile, so the page's send flag is
    // not enough by itself.
    const bool may_send = all_pass(checks) && confirmed && page.link_up && !profile.read_only;
    // Comes last because the actions can ask for a block to be added or removed; before the
    // drawing, that would put `checks` out of step with state.blocks.
    apply_block_actions(state, actions, map, unit, may_send, profile.id, commands, write_seq);
}

}  // namespace mb_ui::writes
