#include "fusion/pair_edit.hpp"

#include "fmt/display.hpp"
#include "fusion/tag_edit.hpp"

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/yaml_scalar.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace halvex::fusion::edit {

namespace {

using hvx_core::unicode::trim;

bool has_chosen_tag(const std::vector<project::ProjectTag>& tags, const std::optional<std::string>& id) {
    return id && std::any_of(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == *id; });
}

// Whether a pair other than the one being edited has the id.
bool taken(const std::vector<project::ProjectPair>& pairs, const std::string& id, const std::optional<std::string>& editing) {
    return id != editing &&
           std::any_of(pairs.begin(), pairs.end(), [&](const project::ProjectPair& p) { return p.id == id; });
}

// The id an empty Id field stands for: "{source}.pair", or its first free "_2", "_3", … form.
std::string default_pair_id(const PairForm& form, const std::vector<project::ProjectPair>& pairs) {
    const std::string base = fmt::format("{}.pair", *form.source);
    std::string id = base;
    for (unsigned n = 2; taken(pairs, id, form.editing); ++n) id = fmt::format("{}_{}", base, n);
    return id;
}

// The id check's words, told of a pair.
std::string about_a_pair(std::string words) {
    for (std::size_t at = words.find("tag"); at != std::string::npos; at = words.find("tag", at + 4))
        words.replace(at, 3, "pair");
    return words;
}

template <class Item>
const Item* find_by_id(const std::vector<Item>& items, const std::string& id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

bool uses(const project::ProjectPair& pair, const std::string& tag) { return pair.source == tag || pair.published == tag; }

}  // namespace

PairForm pair_form_for_new(const std::vector<project::ProjectTag>& tags, std::optional<std::string> source) {
    PairForm form;
    if (!source && !tags.empty()) source = tags.front().id;
    form.source = std::move(source);
    for (const project::ProjectTag& tag : tags) {
        if (tag.id == form.source) continue;
        form.published = tag.id;
        break;
    }
    return form;
}

PairForm pair_form_for_edit(const project::ProjectPair& pair) {
    PairForm form;
    form.id = pair.id;
    form.label = pair.label;
    form.via = pair.via;
    if (pair.tolerance) form.tolerance_text = display::shortest_decimal(*pair.tolerance);
    form.source = pair.source;
    form.published = pair.published;
    form.editing = pair.id;
    return form;
}

hvx_core::Result<project::ProjectPair> save_pair_form(const PairForm& form, const project::Project& project) {
    if (!has_chosen_tag(project.tags, form.source)) return hvx_core::fail("Choose the source tag");
    if (!has_chosen_tag(project.tags, form.published)) return hvx_core::fail("Choose the published tag");
    if (*form.source == *form.published) return hvx_core::fail("A pair joins two different tags");
    project::ProjectPair pair;
    pair.id = std::string(trim(form.id));
    if (pair.id.empty()) pair.id = default_pair_id(form, project.pairs);
    if (std::optional<std::string> wrong = check_id(pair.id)) return hvx_core::fail(about_a_pair(std::move(*wrong)));
    if (taken(project.pairs, pair.id, form.editing))
        return hvx_core::fail(fmt::format("The project has a pair {} already", pair.id));
    if (const std::string_view text = trim(form.tolerance_text); !text.empty()) {
        const std::optional<double> tolerance = hvx_core::yaml::parse_float(text);
        if (!tolerance || !std::isfinite(*tolerance) || *tolerance < 0)
            return hvx_core::fail("The tolerance is a number, 0 or more");
        pair.tolerance = *tolerance == 0 ? 0.0 : *tolerance;  // -0 is zero
    }
    pair.label = std::string(trim(form.label));
    if (pair.label.empty()) pair.label = pair.id;
    pair.via = std::string(trim(form.via));
    pair.source = *form.source;
    pair.published = *form.published;
    return pair;
}

std::optional<DeleteTexts> delete_texts(const project::Project& project, const DeleteTarget& target) {
    if (const auto* tag_target = std::get_if<DeleteTag>(&target)) {
        const project::ProjectTag* tag = find_by_id(project.tags, tag_target->id);
        if (!tag) return std::nullopt;
        std::string users;
        std::size_t count = 0;
        for (const project::ProjectPair& pair : project.pairs) {
            if (!uses(pair, tag->id)) continue;
            if (count++ > 0) users += ", ";
            users += pair.label;
        }
        std::string detail = count == 0   ? std::string("No pair uses it.")
                             : count == 1 ? fmt::format("The pair that uses it is deleted too: {}.", users)
                                          : fmt::format("The pairs that use it are deleted too: {}.", users);
        return DeleteTexts{"Delete tag", fmt::format("Delete the tag {} ({}) from the project?", tag->label, tag->id),
                           std::move(detail)};
    }
    const project::ProjectPair* pair = find_by_id(project.pairs, std::get<DeletePair>(target).id);
    if (!pair) return std::nullopt;
    return DeleteTexts{"Delete pair", fmt::format("Delete the pair {} from the project?", pair->label),
                       fmt::format("Its tags {} and {} stay.", pair->source, pair->published)};
}

std::optional<std::size_t> delete_tag(project::Project& project, const std::string& id) {
    auto& tags = project.tags;
    auto tag = std::find_if(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == id; });
    if (tag == tags.end()) return std::nullopt;
    tags.erase(tag);
    const std::size_t removed = std::erase_if(project.pairs, [&](const project::ProjectPair& p) { return uses(p, id); });
    project.dirty = true;
    return removed;
}

bool delete_pair(project::Project& project, const std::string& id) {
    if (std::erase_if(project.pairs, [&](const project::ProjectPair& p) { return p.id == id; }) == 0) return false;
    project.dirty = true;
    return true;
}

}  // namespace halvex::fusion::edit
