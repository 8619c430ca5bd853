// Watch-list files a user opens, or was sent: any input is read or refused without a crash, with
// an error on a line the input has; whatever is read writes out unless an item names an alias
// the list does not declare (or an empty namespace URI), and what is written reads back to the
// same list and writes the same text again. Any UTF-8 text also survives as a label and as a node
// name.
#include "property.hpp"

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_core/watchlist/yaml.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

using namespace opc_core;
using namespace opc_core::watchlist;

void check_round_trip(const WatchList& list, const std::string& text) {
    auto back = yaml::read_watch_list(text);
    check(back.has_value(), "a written list reads back");
    check(*back == list, "a written list reads back unchanged");
    auto again = back->to_yaml();
    check(again.has_value() && *again == text, "writing is stable");
}

void check_text_round_trip(std::string_view text) {
    WatchList list;
    list.application_uri = text;
    list.namespaces = {{"a", std::string(text)}};
    list.subscription_name = text;
    list.items = {WatchItem{NodeRef{NodeRef::Alias{"a", std::string(text)}}, std::string(text), std::nullopt,
                            std::nullopt, std::nullopt}};
    auto written = list.to_yaml();
    check(written.has_value(), "a list of texts writes");
    check_round_trip(list, *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto list = yaml::read_watch_list(text);
    if (!list) {
        const auto lines = std::size_t(std::ranges::count(text, '\n')) + 1;
        check(list.error().line() >= 1 && list.error().line() <= lines, "an error names a line of the input");
    } else if (auto written = list->to_yaml()) {
        check_round_trip(*list, *written);
    } else {
        const auto* field = std::get_if<WatchListError::Field>(&written.error().kind);
        check(field && field->key == "node", "the writer refuses only what the reader leaves to resolving");
    }

    if (!text.empty() && hvx_core::utf8::valid(text)) check_text_round_trip(text);
    return 0;
}
