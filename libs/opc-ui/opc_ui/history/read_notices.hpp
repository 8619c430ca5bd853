// What the history view says about a read above its chart, in the server's own terms: why it
// failed, what a Bad status means for this read, that the range held nothing, that more pages wait
// behind a continuation point, where the server stored nothing and how many values are Bad.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/views/callout.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_ui::history {

struct ReadNotice {
    views::CalloutKind kind = views::CalloutKind::Info;
    std::string title;
    std::string body;
    friend bool operator==(const ReadNotice&, const ReadNotice&) = default;
};

// The status name, or the severity word, "_0x" and the code without its info bits.
std::string status_title_name(std::uint32_t status);

// In the order the view shows them.
std::vector<ReadNotice> read_notices(const opc_ui::history::HistoryResult& result);

// The same, worked out again only when the read changed since the last frame: counting the Bad
// values of a million points every frame would cost more than drawing them.
const std::vector<ReadNotice>& kept_notices(tessel_ui::Ui& ui, tessel_ui::Id id, const opc_ui::history::HistoryResult& result);

// The empty state's title and text of a read without values.
struct EmptyBody {
    std::string_view title;
    std::string_view text;
};
EmptyBody empty_body(const opc_ui::history::HistoryResult& result);

}  // namespace opc_ui::history
