// The pair editor's rules and the deletion of tags and pairs, apart from their drawing: the form
// that opens for a new or an existing pair, the checks that turn it into a project pair, and what
// deleting a tag or a pair takes from the project and says beforehand.
#pragma once

#include "project/project.hpp"

#include <hvx_core/result.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace halvex::fusion::edit {

// The whole state of the pair editor between frames.
struct PairForm {
    std::string id;
    std::string label;
    std::string via;
    std::string tolerance_text;
    std::optional<std::string> source;     // the chosen source tag's id
    std::optional<std::string> published;  // the chosen published tag's id
    std::optional<std::string> error;      // the words of the last refused save
    std::optional<std::string> editing;    // the id of the pair being edited; none: a new pair
};

// The editor for a new pair from `source` (none: the first tag); the published tag is the first
// other tag. Either stays none when the project has no such tag.
PairForm pair_form_for_new(const std::vector<project::ProjectTag>& tags, std::optional<std::string> source);

// The editor for the project pair `pair`.
PairForm pair_form_for_edit(const project::ProjectPair& pair);

// The checks of the Save button: the pair the form describes, or the sentence that says what is wrong.
hvx_core::Result<project::ProjectPair> save_pair_form(const PairForm& form, const project::Project& project);

// What a delete confirmation is about.
struct DeleteTag {
    std::string id;
    bool operator==(const DeleteTag&) const = default;
};
struct DeletePair {
    std::string id;
    bool operator==(const DeletePair&) const = default;
};
using DeleteTarget = std::variant<DeleteTag, DeletePair>;

// The words of the confirmation, from the project as it is now: title (also the button), the
// question and what goes with the item. None when the project has no such tag or pair.
struct DeleteTexts {
    std::string title;
    std::string question;
    std::string detail;
};
std::optional<DeleteTexts> delete_texts(const project::Project& project, const DeleteTarget& target);

// Removes the tag and every pair that uses it, the rest in their order. The number of pairs removed
// with it; none when no tag has the id (then nothing changes).
std::optional<std::size_t> delete_tag(project::Project& project, const std::string& id);

// Removes the pair, the tags untouched. False when no pair has the id (then nothing changes).
bool delete_pair(project::Project& project, const std::string& id);

}  // namespace halvex::fusion::edit
