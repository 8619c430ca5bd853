/*
 * Converts refusals of the YAML reader into watch-list errors and renders an error as one line of
 * text that starts with its line number.
 */
#include <opc_core/watchlist/error.hpp>

#include <fmt/format.h>

namespace opc_core::watchlist {

WatchListError WatchListError::from_reader(const hvx_core::yaml::ReadError& error) {
    if (error.kind == hvx_core::yaml::ReadError::Kind::Unsupported) return {Unsupported{error.text, error.line}};
    return syntax(error.text, error.line);
}

std::size_t WatchListError::line() const {
    // The generic lambda compiles only while every alternative has a `line` member.
    return std::visit([](const auto& k) { return k.line; }, kind);
}

std::string WatchListError::message() const {
    if (const auto* k = std::get_if<Syntax>(&kind)) return fmt::format("line {}: {}", k->line, k->message);
    if (const auto* k = std::get_if<Unsupported>(&kind))
        return fmt::format("line {}: {} is not supported in a watch list", k->line, k->what);
    if (const auto* k = std::get_if<Missing>(&kind)) return fmt::format("line {}: `{}` is missing", k->line, k->key);
    if (const auto* k = std::get_if<Field>(&kind))
        return fmt::format("line {}: `{}`: {}", k->line, k->key, k->message);
    // Version is the one alternative left here; a new one needs its own branch above, or this
    // std::get throws std::bad_variant_access.
    const auto& v = std::get<Version>(kind);
    return fmt::format("line {}: watch-list version {} is not supported (this reader reads version 1)", v.line,
                       v.version);
}

}  // namespace opc_core::watchlist
