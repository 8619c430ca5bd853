#include <mqtt_core/topic.hpp>

namespace mqtt_core::topic {
namespace {

// MQTT 5.0 §4.7.3: a topic is a UTF-8 String, so at most 65,535 bytes, at least one character, no U+0000.
constexpr std::size_t max_topic_bytes = 65'535;

std::expected<void, TopicError> check_common(std::string_view s) {
    if (s.empty()) return std::unexpected(TopicError{TopicError::Kind::Empty, {}});
    if (s.size() > max_topic_bytes) return std::unexpected(TopicError{TopicError::Kind::Oversized, {}});
    if (s.find('\0') != std::string_view::npos) return std::unexpected(TopicError{TopicError::Kind::NulCharacter, {}});
    return {};
}

std::unexpected<TopicError> shared(std::string_view message) {
    return std::unexpected(TopicError{TopicError::Kind::SharedSubscription, message});
}

// Walks the levels of a text one at a time, empty levels included.
class Levels {
public:
    explicit Levels(std::string_view s) : rest_(s) {}
    bool done() const { return done_; }
    std::string_view next() {
        const auto slash = rest_.find('/');
        if (slash == std::string_view::npos) {
            done_ = true;
            return rest_;
        }
        auto level = rest_.substr(0, slash);
        rest_.remove_prefix(slash + 1);
        return level;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

}  // namespace

std::string TopicError::fmt() const {
    switch (kind) {
        case Kind::Empty: return "a topic is at least one character";
        case Kind::Oversized: return "a topic is at most 65,535 bytes";
        case Kind::NulCharacter: return "a topic cannot contain U+0000";
        case Kind::WildcardInName: return "a topic name cannot contain the wildcards + or #";
        case Kind::PlusNotWholeLevel: return "+ must be a whole level";
        case Kind::HashNotLastLevel: return "# must be the whole last level";
        case Kind::SharedSubscription: return "$share/<group>/<filter>: " + std::string(shared_message);
    }
    return {};
}

std::expected<void, TopicError> check_topic_name(std::string_view name) {
    if (auto ok = check_common(name); !ok) return ok;
    // MQTT 5.0 §4.7.1: "The wildcard characters can be used in Topic Filters, but MUST NOT be used within
    // a Topic Name".
    if (name.find_first_of("+#") != std::string_view::npos)
        return std::unexpected(TopicError{TopicError::Kind::WildcardInName, {}});
    return {};
}

// MQTT 5.0 §4.7.1.2 and §4.7.1.3: "+" occupies an entire level; "#" occupies an entire level and is the
// last one.
std::expected<void, TopicError> check_filter(std::string_view filter) {
    if (auto ok = check_common(filter); !ok) return ok;
    Levels levels(filter);
    while (!levels.done()) {
        const auto level = levels.next();
        if (level.find('+') != std::string_view::npos && level != "+")
            return std::unexpected(TopicError{TopicError::Kind::PlusNotWholeLevel, {}});
        if (level.find('#') != std::string_view::npos && (level != "#" || !levels.done()))
            return std::unexpected(TopicError{TopicError::Kind::HashNotLastLevel, {}});
    }
    return {};
}

// MQTT 5.0 §4.8.2: "$share/" ShareName "/" filter; the ShareName has at least one character and no
// "/", "+" or "#".
std::expected<ParsedFilter, TopicError> parse_filter(std::string_view text) {
    if (auto ok = check_common(text); !ok) return std::unexpected(ok.error());
    constexpr std::string_view prefix = "$share/";
    if (text == "$share") return shared("a group must follow $share/");
    if (!text.starts_with(prefix)) {
        if (auto ok = check_filter(text); !ok) return std::unexpected(ok.error());
        return ParsedFilter{text, std::nullopt};
    }
    const auto rest = text.substr(prefix.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return shared("a filter must follow the group");
    const auto group = rest.substr(0, slash);
    if (group.empty()) return shared("the group is empty");
    if (group.find_first_of("+#") != std::string_view::npos) return shared("the group cannot contain + or #");
    const auto filter = rest.substr(slash + 1);
    if (auto ok = check_filter(filter); !ok) return std::unexpected(ok.error());
    return ParsedFilter{filter, group};
}

bool filter_matches(std::string_view filter, std::string_view topic) {
    if (!topic.empty() && !filter.empty() && topic.front() == '$' && (filter.front() == '+' || filter.front() == '#'))
        return false;
    Levels f(filter), t(topic);
    bool topic_left = true;  // a text always has at least one level, the empty text one empty level
    while (true) {
        if (f.done()) return !topic_left;
        const auto fl = f.next();
        if (fl == "#") return true;
        if (!topic_left) return false;
        const auto tl = t.next();
        topic_left = !t.done();
        if (fl != "+" && fl != tl) return false;
    }
}

std::string_view last_level(std::string_view topic) {
    const auto slash = topic.rfind('/');
    return slash == std::string_view::npos ? topic : topic.substr(slash + 1);
}

}  // namespace mqtt_core::topic
