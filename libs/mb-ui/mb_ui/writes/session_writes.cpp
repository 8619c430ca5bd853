/*
 * Lists the latest writes to one register from the connection's log. The drawing function selects
 * the entries, has each turned into text parts by a function that draws nothing, and joins time,
 * words and outcome into one wrapped line. Log times are on the engine's clock, so each is
 * converted to an age and taken off a single wall-clock reading shared by the lines of one draw.
 */
#include <mb_ui/writes/session_writes.hpp>

#include <mb_ui/writes/write_value.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <ctime>

namespace mb_ui::writes {

using mb_engine::model::WriteEntry;
using mb_engine::model::WriteResult;

// The pointers refer into `log` and hold only while those entries stay in it; use them within the
// frame rather than keeping them.
std::vector<const WriteEntry*> register_writes(const std::deque<WriteEntry>& log, std::uint8_t unit, std::uint16_t address) {
    std::vector<const WriteEntry*> out;
    for (auto it = log.rbegin(); it != log.rend() && out.size() < 4; ++it)
        if (it->unit == unit && it->address == address) out.push_back(&*it);
    return out;
}

std::string write_clock(std::uint64_t time_us, std::uint64_t now_us, std::int64_t local_now) {
    // Both times are unsigned, so without this test an entry ahead of `now_us` would wrap round to
    // an enormous age.
    const std::int64_t age = time_us > now_us ? 0 : static_cast<std::int64_t>((now_us - time_us) / 1'000'000);
    std::int64_t t = (local_now - age) % 86400;
    // The remainder keeps the sign of its dividend, so a negative difference has to be lifted into
    // the day. In the usual case a local time of 100000 and an age of 20000 leave 80000, shown as
    // 22:13:20.
    if (t < 0) t += 86400;
    return fmt::format("{:02}:{:02}:{:02}", t / 3600, (t / 60) % 60, t % 60);
}

std::int64_t local_now_secs() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC with daylight saving included; once it is added, a plain
    // modulo by 86400 gives the local time of day.
    return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

SessionLine session_line(const WriteEntry& entry) {
    SessionLine out;
    out.words = hex_words(entry.values, "");
    if (std::holds_alternative<WriteResult::Pending>(entry.result.value)) {
        out.outcome = " · pending";
    } else if (const auto* e = std::get_if<WriteResult::Error>(&entry.result.value)) {
        out.outcome = " · failed: " + e->text;
        out.tone = SessionLine::Tone::Error;
    } else if (const auto* r = std::get_if<WriteResult::ReadBack>(&entry.result.value)) {
        out.outcome = " · read back " + hex_words(r->words, "");
        out.tone = SessionLine::Tone::Secondary;
        // Set for a read back alone, which is why the drawing code can take a present value as its
        // cue to add the verdict.
        out.matches = words_match(entry.values, r->words);
    } else {
        out.outcome = " · written";
        out.tone = SessionLine::Tone::Secondary;
    }
    return out;
}

void session_writes(tessel_ui::Ui& ui, const std::deque<WriteEntry>& log, std::uint8_t unit, std::uint16_t address,
                    std::uint64_t now_us) {
    if (log.empty()) return;
    const auto entries = register_writes(log, unit, address);
    if (entries.empty()) return;
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "Writes this session", std::nullopt, false);
    const std::int64_t local = local_now_secs();
    const tessel_ui::FontId mono = tessel_ui::FontId::monospace(12);
    for (const WriteEntry* entry : entries) {
        const SessionLine l = session_line(*entry);
        ui.horizontal(
            [&](tessel_ui::Ui& row) {
                row.add_space(12);
                row.vertical([&](tessel_ui::Ui& column) {
                    column.add_space(2);
                    tessel_ui::TextJob job;
                    // The 24 points are the 12 of left indent and as many kept free on the right.
                    job.wrap.max_width = std::max(0.0f, ui.available_width() - 24);
                    job.append(write_clock(entry->time_us, now_us, local), 0, tessel_ui::TextFormat::simple(mono, c.text_muted));
                    job.append(l.words, 10, tessel_ui::TextFormat::simple(mono, c.text));
                    const auto tone = l.tone == SessionLine::Tone::Error ? c.bad
                                      : l.tone == SessionLine::Tone::Secondary ? c.text_secondary
                                                                               : c.text_muted;
                    job.append(l.outcome, 0, tessel_ui::TextFormat::simple(mono, tone));
                    if (l.matches)
                        job.append(*l.matches ? " matches" : " diverges", 0, tessel_ui::TextFormat::simple(mono, *l.matches ? c.good : c.bad));
                    text_item(column, job, c.text);
                    column.add_space(2);
                });
            },
            tessel_ui::CrossAlign::Start);
    }
}

}  // namespace mb_ui::writes
