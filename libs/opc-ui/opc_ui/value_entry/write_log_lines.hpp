// "Writes this session": the newest writes to one node, newest first, one monospace line each with
// the time, the value before and the value written, and how the server answered.
#pragma once

#include <opc_ui/operations/write_state.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <span>

namespace opc_ui::value_entry {

inline constexpr std::size_t session_writes_shown = 4;

// "09:05:07  1.5 → 2 · Good · read back 2.00"; "… · Bad_NotWritable" when a note explains the write,
// "… · not sent" when nothing was sent.
tessel_ui::TextJob write_log_line(const operations::WriteRecord& record, const tessel_ui::theme::Colours& palette);

// The header and the lines; nothing at all for no writes. Each line is recorded as "write-log-line".
void writes_this_session(tessel_ui::Ui& ui, std::span<const operations::WriteRecord* const> records);

}  // namespace opc_ui::value_entry
