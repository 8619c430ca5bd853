// Moving a plug-in's data files (register maps, topic maps) from an old folder into a new one.
#pragma once

#include <hvx_core/result.hpp>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace hvx_core {

// Renames `from` to `to` unless a file of that name exists, so that a file another writer put there is
// never replaced; on a file system without RENAME_NOREPLACE, a plain rename (the name was free when
// the caller looked). 0, or the errno of the failure: EEXIST when the name is taken, EXDEV across file
// systems.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves the regular files of `from` whose names end with `extension` (with its dot, compared byte
// for byte) into `to`, creating `to` when there is something to move. A name that already exists in
// `to` stays where it is. Gives the number of files moved; a folder that cannot be listed moves
// nothing. The first failure to create `to` or to move a file ends the operation with its error;
// files moved before it stay moved.
Result<std::size_t> move_files(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::string_view extension);

}  // namespace hvx_core
