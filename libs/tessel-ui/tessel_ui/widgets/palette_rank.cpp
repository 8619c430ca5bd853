/*
 * Turns the query and the items into the ordered, capped row list that the palette shows, and
 * resets the record when it opens. Each item's search text is lower-cased once, at construction,
 * so ranking only has to prepare the query. Ranking then filters and scores the items, notes each
 * section's best score, orders sections before rows, and trims last. The section entries are views
 * into strings owned by `items`, so they hold only until `items` is replaced or changed.
 */
#include <tessel_ui/widgets/palette.hpp>

#include <tessel_ui/widgets/detail/palette_sections.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace tessel_ui::widgets::palette {

PaletteItem::PaletteItem(std::string section_, std::string icon_, std::string title_, std::string detail_,
                         std::string shortcut_)
    : title(std::move(title_)),
      detail(std::move(detail_)),
      section(std::move(section_)),
      icon(std::move(icon_)),
      shortcut(std::move(shortcut_)) {
    // Reads the member `title`, because the parameter `title_` has already been moved from.
    search = hvx_core::unicode::lower(title);
    // Taken before the space is added, and from the lowered text, whose byte length can differ
    // from the title's. "Open" with "src" gives "open src" and 4.
    title_len = search.size();
    search += ' ';
    search += hvx_core::unicode::lower(detail);
}

void Palette::open_with(std::vector<PaletteItem> new_items, std::string new_query) {
    items = std::move(new_items);
    open = true;
    focus_pending = true;
    selected = 0;
    query = std::move(new_query);
}

namespace {

// For title "Open File" and detail "src", the needle "open" scores 3, "file" 2, "src open" 1 and
// "xyz" 0, which drops the item.
std::uint8_t score(const PaletteItem& item, std::string_view needle, const std::vector<std::string_view>& words) {
    for (std::string_view word : words)
        if (item.search.find(word) == std::string::npos) return 0;
    const std::string_view search = item.search;
    // The length test keeps a needle that runs on into the detail from counting as a title match:
    // "open src" against title "Open" is longer than 4 bytes and ends up with 1.
    if (item.title_len >= needle.size() && search.starts_with(needle)) return 3;
    if (search.substr(0, item.title_len).find(needle) != std::string_view::npos) return 2;
    return 1;
}

}  // namespace

void rank(Palette& p) {
    p.needle = hvx_core::unicode::lower(hvx_core::unicode::trim(p.query));
    p.results.clear();
    p.sections.clear();
    const std::vector<std::string_view> words = hvx_core::unicode::split_white_space(p.needle);
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        const PaletteItem& item = p.items[i];
        std::uint8_t s = 3;
        if (p.needle.empty()) {
            if (item.hide_when_idle || !listed(p.idle_sections, item.section)) continue;
        } else {
            s = score(item, p.needle, words);
            if (s == 0) continue;
        }
        p.results.push_back({i, s});
        auto found = std::find_if(p.sections.begin(), p.sections.end(),
                                  [&](const PaletteSection& e) { return e.section == item.section; });
        if (found == p.sections.end()) p.sections.push_back({item.section, s});
        else found->best = std::max(found->best, s);
    }
    // Stable, so equally good sections stay in the order their first matching item appears. An
    // empty query skips this and keeps item order.
    if (!p.needle.empty() && p.sections.size() >= 2)
        std::stable_sort(p.sections.begin(), p.sections.end(),
                         [](const PaletteSection& a, const PaletteSection& b) { return a.best > b.best; });

    // A row's place among the sections; rows of no known section come last.
    auto section_rank = [&](std::size_t item) {
        if (item >= p.items.size()) return p.sections.size();
        const std::string_view section = p.items[item].section;
        for (std::size_t k = 0; k < p.sections.size(); ++k)
            if (p.sections[k].section == section) return k;
        return p.sections.size();
    };
    if (p.results.size() >= 2)
        std::stable_sort(p.results.begin(), p.results.end(), [&](const PaletteRow& a, const PaletteRow& b) {
            const std::size_t ra = section_rank(a.item), rb = section_rank(b.item);
            if (ra != rb) return ra < rb;
            if (a.score != b.score) return a.score > b.score;
            // The index settles the remaining ties, so equal rows do not swap places between
            // frames.
            return a.item < b.item;
        });

    // At most `per_section` rows of each run of one section.
    auto section_of = [&](std::size_t item) {
        return item < p.items.size() ? std::string_view(p.items[item].section) : std::string_view();
    };
    std::size_t kept = 0, run = 0;
    std::string_view previous;
    // Compacts in place: `kept` never passes `k`, so no unread row is overwritten. With a cap of
    // 2, rows A A A B become A A B.
    for (std::size_t k = 0; k < p.results.size(); ++k) {
        const std::string_view section = section_of(p.results[k].item);
        if (k == 0 || section != previous) run = 0;
        previous = section;
        if (run++ < p.per_section) p.results[kept++] = p.results[k];
    }
    p.results.resize(kept);
}

}  // namespace tessel_ui::widgets::palette
