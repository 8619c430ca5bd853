#include <opc_engine/userkey/pem_block.hpp>

#include <hvx_core/base64.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_engine::userkey {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

void read_line(std::string_view line, PemBlock& block) {
    line = trim(line);
    if (line.empty()) return;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        block.body.append(line);
        return;
    }
    block.has_headers = true;
    if (!equal_ignoring_case(trim(line.substr(0, colon)), "DEK-Info")) return;
    const std::string_view value = trim(line.substr(colon + 1));
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return;
    block.dek_info = DekInfo{upper(trim(value.substr(0, comma))), std::string(trim(value.substr(comma + 1)))};
}

}  // namespace

std::optional<PemBlock> find_block(std::string_view text, std::string_view label) {
    const std::string begin = fmt::format("-----BEGIN {}-----", label);
    const std::string end = fmt::format("-----END {}-----", label);
    const auto start = text.find(begin);
    if (start == std::string_view::npos) return std::nullopt;
    const auto inner = start + begin.size();
    const auto stop = text.find(end, inner);
    if (stop == std::string_view::npos) return std::nullopt;

    PemBlock block;
    block.label = label;
    block.position = start;
    block.block_text = std::string(text.substr(start, stop + end.size() - start));
    std::string_view between = text.substr(inner, stop - inner);
    while (!between.empty()) {
        const auto lf = between.find('\n');
        read_line(between.substr(0, lf), block);
        if (lf == std::string_view::npos) break;
        between.remove_prefix(lf + 1);
    }
    return block;
}

std::expected<SecretBytes, KeyError> decode_body(std::string_view body) {
    auto decoded = hvx_core::base64::decode(body);
    if (!decoded) return std::unexpected(KeyError::damaged("the base64 text is not valid"));
    return SecretBytes(std::move(*decoded));
}

}  // namespace opc_engine::userkey
