// The folders of a traffic recording: a fresh owner-only folder per recording inside a recordings
// folder, under a name the user gave. The name is one folder name and nothing else, whoever made
// it: a separator, "." or ".." would put the recording (and the removal of a failed one) outside
// the recordings folder.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace hvx_core {

// Not empty, not "." or "..", and without "/" or NUL.
bool is_single_folder_name(std::string_view name);

// "{base}-{uid}" with this user's id: the name of a user's own folder in a folder that every user
// shares (the temporary folder), so that one user's folder never stands in another's way.
std::string per_user_folder_name(std::string_view base);

// Creates every missing folder of `dir` owner-only (0700); `dir` must end up a folder. The error
// is the operating system's text.
Status create_owner_only_dirs(const std::filesystem::path& dir);

// Creates `dir` owner-only when missing (its missing parents as usual) and accepts it only as a
// folder that this user owns and nobody else may enter, reached directly or through a link this user
// made (never through another user's link); a folder of ours with wider rights is narrowed to 0700. For a private folder under a shared one (the temporary folder), where
// another user could have made the name first or pointed it elsewhere.
Status prepare_private_dir(const std::filesystem::path& dir);

// Creates `dir`/`name`, or the first free "{name}-{n}" from 2 on, owner-only: never an existing
// folder. Gives the name made. A name that is not one folder name is refused with
// "the recording name \"{}\" is not a folder name"; other errors are the operating system's text.
Result<std::string> create_fresh_folder(const std::filesystem::path& dir, std::string_view name);

}  // namespace hvx_core
