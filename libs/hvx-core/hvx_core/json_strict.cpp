#include <hvx_core/json_strict.hpp>

#include <fmt/format.h>
#include <set>
#include <string>
#include <vector>

namespace hvx_core::json {

Result<nlohmann::ordered_json> parse_strict(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return fail("the text starts with a byte order mark");

    // nlohmann keeps the last of two equal keys; the callback sees every key in document order, so
    // one set of seen keys per open object finds the second one.
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto callback = [&](int, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        switch (event) {
            case Event::object_start: open_objects.emplace_back(); break;
            case Event::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case Event::key:
                if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second &&
                    duplicate.empty())
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        return true;
    };
    try {
        auto value = nlohmann::ordered_json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true,
                                                   /*ignore_comments=*/false);
        if (!duplicate.empty()) return fail(fmt::format("duplicate field `{}`", duplicate));
        return value;
    } catch (const nlohmann::ordered_json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace hvx_core::json
