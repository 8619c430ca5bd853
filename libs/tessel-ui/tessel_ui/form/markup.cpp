/*
 * Turns marked-up text into a text job in a single pass, appending a formatted run at each
 * delimiter.
 */
#include <tessel_ui/form/markup.hpp>

#include <tessel_ui/theme.hpp>

#include <cstddef>

namespace tessel_ui::form {

TextJob markup_job(std::string_view text, float size, Colour plain, Colour emphasis, float wrap_width) {
    TextJob job;
    job.wrap.max_width = wrap_width;
    bool code = false;
    bool emphasised = false;
    std::size_t start = 0;
    // Appends the text since the last delimiter in the format now in force, so it must run before
    // a flag flips. Code wins when both flags are set, and empty runs are skipped.
    const auto flush = [&](std::size_t end) {
        if (end == start) return;
        const TextFormat format = code         ? TextFormat::simple(FontId::monospace(size + 0.5f), emphasis)
                                  : emphasised ? TextFormat::simple(theme::medium(size), emphasis)
                                               : TextFormat::simple(FontId::proportional(size), plain);
        job.append(text.substr(start, end - start), 0, format);
    };
    for (std::size_t i = 0; i < text.size();) {
        const bool backtick = text[i] == '`';
        // Inside code a double star is not a delimiter, so it stays in the run as text.
        const bool double_star = !code && text.compare(i, 2, "**") == 0;
        if (!backtick && !double_star) {
            ++i;
            continue;
        }
        // For "run **now**" the first stars flush "run " as plain text, the second flush "now" as
        // emphasised, and the last flush finds nothing left.
        flush(i);
        i += backtick ? 1 : 2;
        start = i;
        bool& flag = backtick ? code : emphasised;
        flag = !flag;
    }
    flush(text.size());
    return job;
}

}  // namespace tessel_ui::form
