// The import preview's list in the connections transfer dialog: one row per entry of the chosen
// file with a tick box (name and protocol), a status word and a detail line; a click on the tick box
// of an entry that can be imported adds it to the selection or takes it out.
#pragma once

#include "frame/dialogs/transfer_dialog.hpp"

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace halvex::frame {

// What a row says, apart from the tick.
struct ImportRowText {
    enum class Status : std::uint8_t { None, CantImport, AlreadySaved, NeedsAttention };
    std::string label;   // "Boiler · MB"; "Can't import" for an entry that cannot be imported
    Status status = Status::None;
    std::string detail;  // the problem, else the remark, else the summary
};

ImportRowText import_row_text(const ImportList& list, std::size_t row);

// "can't import", "already saved", "needs attention"; empty for no status.
std::string_view status_word(ImportRowText::Status status);

// The height the rows take: a tick line and a detail line each, at most 288 points (then they scroll).
float import_list_height(const ImportList& list);

// The rows, in a scrolling area at most 288 points tall; toggles `list.selection` on a click.
void import_list(tessel_ui::Ui& ui, ImportList& list);

}  // namespace halvex::frame
