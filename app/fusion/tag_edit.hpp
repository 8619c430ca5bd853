// The tag editor's rules, apart from its drawing: the id alphabet, the id proposed from the label,
// the form filled from a picked item, and the checks that turn a form into a project tag.
#pragma once

#include "registry/registry.hpp"

#include <halvex/project_records.hpp>
#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex::fusion::edit {

// The whole state of the tag editor between frames.
struct TagForm {
    std::string address;  // the Address field as typed or filled
    std::string id;
    std::string label;
    std::string eu;
    std::vector<project::ProjectTag> candidates;  // what the chosen connection offers
    std::optional<std::string> connection;        // the chosen connection's id
    std::optional<std::string> error;             // the words of the last refused save
    std::optional<std::string> editing;           // the id of the tag being edited; none: a new tag
    std::optional<std::string> candidates_for;    // the connection `candidates` were asked of
    // The address of the item picked last and the text it was shown as.
    std::optional<std::pair<project::TagAddress, std::string>> picked;
    bool id_edited = false;     // typed by hand: no longer proposed
    bool label_edited = false;  // typed by hand: a pick keeps a label that is not blank
    bool eu_edited = false;     // typed by hand: a pick keeps a unit that is not blank
    bool just_picked = false;   // the list brings the picked row into view once
};

// None when `id` is a valid id (ASCII letters, digits, '.', '_' and '-'), else why not.
std::optional<std::string> check_id(std::string_view id);

// Writes into the form's id the id made from its label, unless the id was typed by hand. An id
// another tag has gets the first free "_2", "_3", … suffix; the id the form was opened with is free.
void suggest_tag_id(const std::vector<project::ProjectTag>& tags, TagForm& form);

// The address as the plug-in owning `connection` writes it; empty when no plug-in owns it.
std::string address_text(const Registry& registry, const std::string& connection, const project::TagAddress& address);

// Fills the form from an item picked from the list (or handed to the editor when it opens).
void fill_from_item(const Registry& registry, const std::vector<project::ProjectTag>& tags, TagForm& form,
                    const project::ProjectTag& item);

// Asks the owning plug-in for the chosen connection's items when the connection changed since.
void refresh_candidates(const Registry& registry, TagForm& form);

// The editor for a new tag, filled from `item` when one is given.
TagForm form_for_new(const Registry& registry, const std::vector<project::ProjectTag>& tags,
                     const std::optional<project::ProjectTag>& item);

// The editor for the project tag `tag`.
TagForm form_for_edit(const Registry& registry, const project::ProjectTag& tag);

// The checks of the Save button: the tag the form describes, or the sentence that says what is wrong.
hvx_core::Result<project::ProjectTag> save_tag_form(const Registry& registry, PluginCtx& ctx, const TagForm& form,
                                                    const std::vector<project::ProjectTag>& tags);

}  // namespace halvex::fusion::edit
