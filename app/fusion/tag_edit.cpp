/*
 * Carries a tag through the editor: a form is opened blank, from an item or from an existing tag,
 * is changed by picks and id proposals, and ends in save_tag_form as a checked tag or an error.
 * The registry finds the plug-in that owns a connection, and that plug-in writes, lists and parses
 * addresses. The form remembers a picked address beside its text, so that an address left as it
 * was shown is saved without parsing. The tag list is read for id clashes and never changed here.
 */
#include "fusion/tag_edit.hpp"

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::fusion::edit {

namespace {

using hvx_core::unicode::trim;

bool id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// The bytes of the UTF-8 sequence starting at `at` (one byte when the sequence is broken).
std::string_view character_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - at);
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return text.substr(at, 1);
    return text.substr(at, length);
}

bool has_tag(const std::vector<project::ProjectTag>& tags, std::string_view id) {
    return std::any_of(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == id; });
}

// The id a label stands for: small ASCII letters, digits, '-' and '.', every other run as one '_'.
std::string id_base(std::string_view label) {
    // "Pump 1 / Flow" gives "pump_1_flow": the space writes '_', and the slash and the next space
    // find it there already. A letter outside ASCII counts once, by its lead byte, so "Größe"
    // gives "gr_e".
    std::string base;
    for (const char c : trim(label)) {
        if (c >= 'A' && c <= 'Z') base += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') base += c;
        else if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a letter already counted
        else if (!base.empty() && base.back() != '.' && base.back() != '_') base += '_';
    }
    // Trims separators at both ends; a label with no ASCII letter or digit has nothing left and
    // becomes "tag".
    const auto first = base.find_first_not_of("-._");
    if (first == std::string::npos) return "tag";
    return base.substr(first, base.find_last_not_of("-._") - first + 1);
}

}  // namespace

std::optional<std::string> check_id(std::string_view id) {
    if (id.empty()) return "A tag needs an id";
    // All bytes before the first refused one are ASCII, so `at` stands at the start of a character
    // and the message can quote more than a lone byte of it.
    for (std::size_t at = 0; at < id.size(); ++at)
        if (!id_char(id[at]))
            return fmt::format("An id holds letters, digits, '.', '_' and '-', not '{}'", character_at(id, at));
    return std::nullopt;
}

void suggest_tag_id(const std::vector<project::ProjectTag>& tags, TagForm& form) {
    if (form.id_edited) return;
    const std::string base = id_base(form.label);
    // A new tag has no `editing` id, and an empty optional equals no string, so the list alone
    // decides there.
    auto free = [&](const std::string& id) { return id == form.editing || !has_tag(tags, id); };
    std::string proposal = base;
    // With "flow" and "flow_2" taken the result is "flow_3"; the suffix goes on the base, not on
    // the last try.
    for (unsigned n = 2; !free(proposal); ++n) proposal = fmt::format("{}_{}", base, n);
    form.id = std::move(proposal);
}

std::string address_text(const Registry& registry, const std::string& connection, const project::TagAddress& address) {
    Protocol* plugin = registry.by_connection(connection);
    if (!plugin) return {};
    project::ProjectTag tag;
    tag.connection = connection;
    tag.address = address;
    return plugin->address_text(tag);
}

void fill_from_item(const Registry& registry, const std::vector<project::ProjectTag>& tags, TagForm& form,
                    const project::ProjectTag& item) {
    form.address = address_text(registry, item.connection, item.address);
    // Must follow the line above, as it stores the shown text that save_tag_form compares with.
    form.picked = std::pair{item.address, form.address};
    form.just_picked = true;
    if (trim(form.label).empty() || !form.label_edited) form.label = item.label;
    if (trim(form.eu).empty() || !form.eu_edited) form.eu = item.eu;
    // Comes last because the id is made from the label set above.
    suggest_tag_id(tags, form);
}

void refresh_candidates(const Registry& registry, TagForm& form) {
    if (form.connection == form.candidates_for) return;
    form.candidates.clear();
    if (form.connection)
        if (Protocol* plugin = registry.by_connection(*form.connection))
            form.candidates = plugin->address_candidates(*form.connection);
    // Set even when no plug-in is found, so that a connection without one is not looked up again
    // on the next call.
    form.candidates_for = form.connection;
}

TagForm form_for_new(const Registry& registry, const std::vector<project::ProjectTag>& tags,
                     const std::optional<project::ProjectTag>& item) {
    TagForm form;
    if (!item) return form;
    form.connection = item->connection;
    refresh_candidates(registry, form);
    fill_from_item(registry, tags, form, *item);
    return form;
}

TagForm form_for_edit(const Registry& registry, const project::ProjectTag& tag) {
    TagForm form;
    form.connection = tag.connection;
    form.address = address_text(registry, tag.connection, tag.address);
    // The stored address counts as picked, so saving with the text untouched keeps it exactly and
    // needs no parsing.
    form.picked = std::pair{tag.address, form.address};
    form.id = tag.id;
    form.label = tag.label;
    form.eu = tag.eu;
    form.editing = tag.id;
    refresh_candidates(registry, form);
    return form;
}

hvx_core::Result<project::ProjectTag> save_tag_form(const Registry& registry, PluginCtx& ctx, const TagForm& form,
                                                    const std::vector<project::ProjectTag>& tags) {
    if (!form.connection) return hvx_core::fail("Choose a connection");
    Protocol* plugin = registry.by_connection(*form.connection);
    if (!plugin) return hvx_core::fail("The connection is not in this build");
    project::ProjectTag tag;
    if (form.picked && form.address == form.picked->second) {
        tag.address = form.picked->first;
    } else {
        const std::string_view typed = trim(form.address);
        if (typed.empty()) return hvx_core::fail("Pick or type an address");
        hvx_core::Result<project::ProjectTag> parsed = plugin->parse_address(ctx, *form.connection, typed);
        if (!parsed) return hvx_core::fail(std::move(parsed.error()));
        tag.address = std::move(parsed->address);
    }
    tag.id = std::string(trim(form.id));
    if (std::optional<std::string> wrong = check_id(tag.id)) return hvx_core::fail(std::move(*wrong));
    // An edited tag may keep its own id; a new one may not take an id already in the list.
    if (tag.id != form.editing && has_tag(tags, tag.id))
        return hvx_core::fail(fmt::format("The project has a tag {} already", tag.id));
    tag.label = std::string(trim(form.label));
    if (tag.label.empty()) tag.label = tag.id;
    tag.eu = std::string(trim(form.eu));
    tag.connection = *form.connection;
    return tag;
}

}  // namespace halvex::fusion::edit
