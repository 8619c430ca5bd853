// A JSON document as tree rows: each member or element one key/value row indented by its depth,
// children right under their parent, in document order (a key given twice shows twice).
#pragma once

#include <mqtt_ui/topics/payload_rows.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/visible_rows.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mqtt_ui::views {

// The rows of one document, made once, with their heights kept while the width, the indent and
// the fonts stay: a frame lays out and paints only the rows its window shows, so a document of a
// million items costs a frame what its visible rows cost.
class JsonTree {
public:
    explicit JsonTree(const JsonValue& document);

    // Strings in the text-value colour, numbers and booleans in theirs, null and the summaries of
    // arrays and objects muted. `depth` indents the whole tree.
    void show(tessel_ui::Ui& ui, std::uint32_t depth);

    std::span<const topics::JsonRow> rows() const { return rows_; }
    const tessel_ui::widgets::RowHeights& heights() const { return heights_; }

private:
    void measure(tessel_ui::Ui& ui, std::uint32_t depth);

    std::vector<topics::JsonRow> rows_;
    std::vector<float> line_widths_;   // each row's text on one line, for `fonts_`
    std::uint64_t fonts_ = 0;
    bool widths_known_ = false;
    tessel_ui::widgets::RowHeights heights_;
    struct Measured {
        float width = -1;
        std::uint32_t depth = 0;
        std::uint64_t fonts = 0;
        friend bool operator==(const Measured&, const Measured&) = default;
    };
    std::optional<Measured> measured_;
};

// A document drawn once (no rows kept between frames): for small documents parsed in the frame.
void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::uint32_t depth);

}  // namespace mqtt_ui::views
