// libFuzzer target for the project file reader: any input must be read or refused without a
// crash, and whatever is read must survive a write and a second read unchanged.
#include "property.hpp"

#include "project/project_file.hpp"
#include "project/yaml_reader.hpp"

#include <hvx_core/utf8.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

namespace yaml = halvex::project::yaml;

// A project whose every text field holds `text`, which must come back unchanged.
void check_text_round_trip(std::string_view text) {
    using namespace halvex::project;
    Project p;
    p.name = text;
    p.sites = {{"s", std::string(text)}};
    p.tags = {ProjectTag{"t", std::string(text), std::string(text), std::string(text),
                         MqttAddress{std::string(text), std::string(text), std::nullopt}}};
    p.pairs = {ProjectPair{"p", std::string(text), "t", "t", std::string(text), 0.5}};
    const std::string written = yaml::write(p);
    auto back = yaml::parse(written);
    check(back.has_value(), "a written project reads back");
    check(*back == p, "every text field reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto document = yaml::read_document(text);
    auto project = yaml::parse(text);
    check(document.has_value() || !project.has_value(), "a project needs a readable document");
    if (project) {
        const std::string written = yaml::write(*project);
        auto again = yaml::parse(written);
        check(again.has_value(), "the writer's output reads back");
        check(*again == *project, "the writer's output reads back to the same project");
        check(yaml::write(*again) == written, "writing is stable");
    }

    if (!text.empty() && hvx_core::utf8::valid(text)) check_text_round_trip(text);
    return 0;
}
