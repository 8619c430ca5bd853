#include <hvx_core/json_strict.hpp>

#include <fmt/format.h>
#include <set>
#include <string>
#include <vector>

namespace hvx_core::json {

namespace {

using Json = nlohmann::ordered_json;

// nlohmann's document builder with every key seen on the way: nlohmann keeps the last of two equal
// keys, so one set of seen keys per open object finds the second one. (nlohmann's callback parser
// would see the keys too, but it looks through a container's earlier values whenever an object in
// it ends: an array of many objects took quadratic time.)
class StrictSax {
public:
    explicit StrictSax(Json& root) : dom_(root, /*allow_exceptions=*/true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) { return dom_.number_float(value, text); }
    bool string(Json::string_t& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) {
        open_objects_.emplace_back();
        return dom_.start_object(size);
    }
    bool key(Json::string_t& key) {
        if (!open_objects_.empty() && !open_objects_.back().insert(key).second && duplicate_.empty()) duplicate_ = key;
        return dom_.key(key);
    }
    bool end_object() {
        if (!open_objects_.empty()) open_objects_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        return dom_.parse_error(position, token, error);
    }

    const std::string& duplicate() const { return duplicate_; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<std::set<std::string>> open_objects_;
    std::string duplicate_;
};

}  // namespace

Result<nlohmann::ordered_json> parse_strict(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return fail("the text starts with a byte order mark");
    try {
        Json value;
        StrictSax sax(value);
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, /*strict=*/true,
                        /*ignore_comments=*/false);
        if (!sax.duplicate().empty()) return fail(fmt::format("duplicate field `{}`", sax.duplicate()));
        return value;
    } catch (const nlohmann::ordered_json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace hvx_core::json
