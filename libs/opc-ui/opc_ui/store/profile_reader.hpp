// The record reader behind every file of profiles (the workspace, the export file, the transfer
// entries): one profile and its parts, each readable as an object or in the array form.
#pragma once

#include <opc_ui/store/profile.hpp>

#include <hvx_core/json_record.hpp>

#include <functional>
#include <span>

namespace opc_ui::store {

class ProfileReader : public hvx_core::json::RecordReader {
public:
    using Field = std::function<bool(std::string_view, const hvx_core::json::Node&)>;

    bool profile(const hvx_core::json::Node& n, Profile& p);
    bool texts(const hvx_core::json::Node& n, std::vector<std::string>& out);
    bool u32(const hvx_core::json::Node& n, std::uint32_t& out);
    // An object of `keys` (none required, each at most once) or an array of their values in order.
    bool record(const hvx_core::json::Node& n, std::string_view what, hvx_core::json::Keys keys, const Field& field);

    // The first refusal; in `Tree` mode without its position.
    std::string take_error(ReadMode mode);

private:
    bool flag(const hvx_core::json::Node& n, bool& out);
    bool optional_text(const hvx_core::json::Node& n, std::optional<std::string>& out);
    bool mode(const hvx_core::json::Node& n, SecurityMode& out);
    bool login(const hvx_core::json::Node& n, Login& out);
    bool safety(const hvx_core::json::Node& n, Safety& s);
    bool advanced(const hvx_core::json::Node& n, Advanced& a);
};

// Keeps only the last value of each key repeated in one object, at every depth.
void keep_last_values(hvx_core::json::Node& node);

// Arrays and objects may nest this deep in a file of profiles; one more level is refused.
inline constexpr std::size_t max_nesting = 127;

}  // namespace opc_ui::store
