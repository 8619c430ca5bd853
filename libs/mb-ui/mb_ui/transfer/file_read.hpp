// Reading a Modbus connections export of Halvex or Pellam ("Pellam Connections", version 1), a file a
// user receives from someone else: one entry per element of its list, each read on its own, so that
// one bad entry becomes a row that cannot be imported rather than the end of the reading.
#pragma once

#include <mb_ui/transfer/entry.hpp>

#include <hvx_core/result.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace mb_ui::transfer {

using TransferEntry = hvx_core::Result<transfer::ReadEntry>;

// The entries of an export. Sealed secrets are opened with the passphrase; without one they stay
// behind (`sealed_skipped` counts the entries).
struct ReadFile {
    std::vector<TransferEntry> entries;
    std::size_t sealed_skipped = 0;
};
hvx_core::Result<ReadFile> read_text(std::string_view text, std::optional<std::string_view> passphrase);
hvx_core::Result<ReadFile> read_file(const std::filesystem::path& path, std::optional<std::string_view> passphrase);

}  // namespace mb_ui::transfer
