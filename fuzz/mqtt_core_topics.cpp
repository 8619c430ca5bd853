// Topic names and filters: the checks and the matcher take any text; a valid name used as a filter
// matches itself, and "#" matches every valid name not starting with "$".
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/topic.hpp>

#include <cstdlib>

using namespace mqtt_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\xFF');
    const std::string_view filter = all.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? filter : all.substr(split + 1);

    const bool name_ok = topic::check_topic_name(name).has_value();
    if (auto parsed = topic::parse_filter(filter)) (void)topic::filter_matches(parsed->filter, name);
    if (name_ok) {
        if (!topic::check_filter(name) || !topic::filter_matches(name, name)) std::abort();
        if (name.front() != '$' && !topic::filter_matches("#", name)) std::abort();
    }
    if (auto sp = sparkplug::SparkplugTopic::parse(name); sp && sp->fmt() != name) std::abort();
    return 0;
}
