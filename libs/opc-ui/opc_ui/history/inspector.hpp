// The history view's inspector: the selected point or gap (its time, value, StatusCode and what
// the historian bits say of it), the HistoryRead request exactly as it was sent, the read's result
// and continuation point, and the foot that says in which clock the times are.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::history {

// One piece of an explanation line; `mono` pieces name a bit.
struct ExplainedPiece {
    std::string text;
    bool mono = false;
    friend bool operator==(const ExplainedPiece&, const ExplainedPiece&) = default;
};

// Appends ", " when something was pushed before, the label, and " (explanation)".
void push_explained(bool& pushed, std::string_view label, std::string_view explanation, std::vector<ExplainedPiece>& pieces);

// What the historian bits of `status` say, ending in "."; empty when they say nothing.
std::vector<ExplainedPiece> historian_explanation(std::uint32_t status, const opc_ui::history::HistoryResult& result);

// The request's caption and value rows, in order.
std::vector<std::pair<std::string, std::string>> sent_request_rows(const opc_ui::history::HistoryResult& result);

void inspector_body(tessel_ui::Ui& ui, const std::optional<history::HistorySelection>& selection,
                    const opc_ui::history::HistoryResult& result, std::string_view unit, const tessel_ui::theme::Colours& c);

void inspector_foot(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& c, std::string_view foot);

}  // namespace opc_ui::history
