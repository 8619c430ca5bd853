// The hint under a publish form's payload field (its size and whether it goes out as JSON), and
// the forms' hints kept by topic.
#pragma once

#include <mqtt_ui/topics/json_verdict.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::topics {

// "{} bytes · JSON, Content Type application/json", "{} bytes · UTF-8 text", or, for text that
// starts like JSON but does not parse, the warning that it would go out as plain text.
struct FormHint {
    std::string text;
    bool invalid_json = false;
};
FormHint publish_form_hint(std::string_view payload);

// The forms' hints by topic, each worked out when its form is first drawn and then only when the
// payload field reports a change: a payload of some megabytes is not parsed in every frame. The
// payload field is the only writer of a form's payload once the form is made. A change is found
// against the payload the hint was of, and only the bytes around it are read again (the UTF-8
// check, the JSON verdict), so a keystroke in ten megabytes does not read them all through.
class FormHints {
public:
    const FormHint& hint(std::string_view topic, std::string_view payload, bool changed);

private:
    struct Kept {
        FormHint hint;
        std::string payload;  // the one the hint is of
        bool utf8 = false;
        std::optional<JsonVerdict> json;  // from the first time the payload starts like JSON on
    };
    static void follow(Kept& kept, std::string_view payload);

    std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace mqtt_ui::topics
