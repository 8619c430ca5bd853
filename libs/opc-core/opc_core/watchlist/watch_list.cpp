/*
 * Writes a watch list as YAML text, after checking that the list can be stored. The check runs
 * over the whole list first and stops at the first problem, so a caller gets either the complete
 * text or an error, never a part of the text. The writing helpers rely on that check and do not
 * test values again. They all append to one string, and the order of their calls is the order of
 * the keys in the file.
 */
#include <opc_core/watchlist/watch_list.hpp>

#include <opc_core/codec/text/number.hpp>

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace opc_core::watchlist {
namespace {

constexpr std::string_view header = "# Tamsel watch list. NodeIds are stored by namespace URI, never by index.\n";
constexpr std::string_view not_a_duration = "must be a finite, non-negative number of milliseconds";

// Negative zero counts as not negative.
bool finite_not_negative(double value) { return std::isfinite(value) && !(value < 0); }

std::unexpected<WatchListError> refuse(std::string key, std::string message) {
    return std::unexpected(WatchListError::field(std::move(key), std::move(message), 0));
}

// What the reader would refuse, and aliases no namespace declares, in the order of the file.
std::expected<void, WatchListError> check(const WatchList& list) {
    // The set holds views into the list's own strings, so the list must not change while it is in
    // use. It is filled before the items are checked, since their aliases are looked up in it.
    std::set<std::string_view> aliases;
    for (const Namespace& ns : list.namespaces) {
        if (!is_alias_name(ns.alias)) return refuse("namespaces", fmt::format("`{}` is not a valid alias", ns.alias));
        // insert reports false when the alias is already in the set, which is how a duplicate
        // shows.
        if (!aliases.insert(ns.alias).second)
            return refuse("namespaces", fmt::format("the alias `{}` is declared twice", ns.alias));
        if (ns.uri.empty()) return refuse("namespaces", fmt::format("the alias `{}` has an empty URI", ns.alias));
    }
    if (!finite_not_negative(list.publishing_interval_ms))
        return refuse("publishingInterval", std::string(not_a_duration));
    for (const WatchItem& item : list.items) {
        if (const auto* uri = std::get_if<NodeRef::Uri>(&item.node.form); uri && uri->uri.empty())
            return refuse("node", "an empty namespace URI");
        if (const auto* alias = std::get_if<NodeRef::Alias>(&item.node.form); alias && !aliases.contains(alias->alias))
            return refuse("node", fmt::format("the alias `{}` is not declared", alias->alias));
        if (item.sampling_interval_ms && !finite_not_negative(*item.sampling_interval_ms))
            return refuse("sampling", std::string(not_a_duration));
        // This skips the rest of the loop body, so a check on another field of the item has to
        // stand before it.
        if (!item.deadband) continue;
        if (const auto* absolute = std::get_if<Deadband::Absolute>(&item.deadband->kind)) {
            // An absolute deadband has no upper limit, unlike a percentage, where 100 is accepted
            // and 100.5 is refused.
            if (!finite_not_negative(absolute->value))
                return refuse("deadband", "absolute must be finite and not negative");
        } else if (const double percent = std::get<Deadband::Percent>(item.deadband->kind).value;
                   !finite_not_negative(percent) || percent > 100) {
            return refuse("deadband", "percent must be between 0 and 100");
        }
    }
    return {};
}

// A number the reader's float grammar takes back exactly: shortest digits, never an exponent.
void write_number(std::string& out, double value) { out += codec::text::format_double_plain(value); }

void write_line(std::string& out, std::string_view indent_and_key, std::string_view value) {
    out += indent_and_key;
    write_scalar(out, value);
    out += '\n';
}

void write_item(std::string& out, const WatchItem& item) {
    // The "- " opens the list entry, and the keys after it are indented by four spaces to line up
    // with `node` in the same mapping.
    write_line(out, "  - node: ", node_ref_text(item.node));
    if (item.label) write_line(out, "    label: ", *item.label);
    if (item.sampling_interval_ms) {
        out += "    sampling: ";
        write_number(out, *item.sampling_interval_ms);
        out += "ms\n";
    }
    if (item.queue_size) out += fmt::format("    queue: {}\n", *item.queue_size);
    if (item.deadband) {
        const bool absolute = std::holds_alternative<Deadband::Absolute>(item.deadband->kind);
        out += absolute ? "    deadband: { absolute: " : "    deadband: { percent: ";
        write_number(out, absolute ? std::get<Deadband::Absolute>(item.deadband->kind).value
                                   : std::get<Deadband::Percent>(item.deadband->kind).value);
        out += " }\n";
    }
}

}  // namespace

std::expected<std::string, WatchListError> WatchList::to_yaml() const {
    // The check has to come first: the lines below write aliases as bare keys and numbers without
    // testing them.
    if (auto checked = check(*this); !checked) return std::unexpected(std::move(checked.error()));

    std::string out;
    // An estimate that saves reallocations, 1216 bytes for ten items; a longer text still grows as
    // needed.
    out.reserve(256 + 96 * items.size());
    out += header;
    out += "version: 1\nserver:\n";
    write_line(out, "  applicationUri: ", application_uri);
    if (!namespaces.empty()) {
        out += "namespaces:\n";
        for (const Namespace& ns : namespaces) {
            // Valid aliases are valid plain keys.
            out += "  ";
            out += ns.alias;
            write_line(out, ": ", ns.uri);
        }
    }
    out += "subscription:\n";
    write_line(out, "  name: ", subscription_name);
    out += "  publishingInterval: ";
    write_number(out, publishing_interval_ms);
    out += "ms\n";
    // Absent counts are left out of the file, so an unset count stays different from one set to 0.
    if (keep_alive_count) out += fmt::format("  keepAliveCount: {}\n", *keep_alive_count);
    if (lifetime_count) out += fmt::format("  lifetimeCount: {}\n", *lifetime_count);
    if (items.empty()) {
        // A bare `items:` with nothing under it would be a null value in YAML, so an empty list is
        // written explicitly.
        out += "items: []\n";
    } else {
        out += "items:\n";
        for (const WatchItem& item : items) write_item(out, item);
    }
    return out;
}

}  // namespace opc_core::watchlist
