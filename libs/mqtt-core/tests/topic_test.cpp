/*
 * Pins the rules for topic names and filters, down to the exact error text, and then the matching
 * of a filter against a topic. The two helpers turn a check's result into a string, so a table row
 * can state success or a particular message in the same column. Shared subscriptions are parsed
 * into group and inner filter, and matching is tested on plain filters.
 */
#include <mqtt_core/topic.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core::topic;
using Kind = TopicError::Kind;

// An empty string means the name was accepted, so one comparison covers both outcomes.
std::string name_error(std::string_view s) {
    auto r = check_topic_name(s);
    return r ? "" : r.error().fmt();
}
std::string filter_error(std::string_view s) {
    auto r = parse_filter(s);
    return r ? "" : r.error().fmt();
}

TEST(TopicName, Checks) {
    EXPECT_EQ(name_error(""), "a topic is at least one character");
    EXPECT_EQ(name_error(std::string(65535, 'a')), "");
    EXPECT_EQ(name_error(std::string(65536, 'a')), "a topic is at most 65,535 bytes");
    // The explicit length 3 keeps the zero byte; built from the bare literal the string would end
    // at "a", a valid name.
    EXPECT_EQ(name_error(std::string("a\0b", 3)), "a topic cannot contain U+0000");
    EXPECT_EQ(name_error("a/+"), "a topic name cannot contain the wildcards + or #");
    EXPECT_EQ(name_error("#"), "a topic name cannot contain the wildcards + or #");
    EXPECT_EQ(name_error("$SYS/x"), "");
    EXPECT_EQ(name_error("/"), "");
}

TEST(TopicFilter, Checks) {
    const struct {
        const char* filter;
        const char* error;
    } cases[] = {
        {"", "a topic is at least one character"},
        {"sport+", "+ must be a whole level"},
        {"a/#/b", "# must be the whole last level"},
        {"a#", "# must be the whole last level"},
        {"#+", "+ must be a whole level"},
        {"+#", "+ must be a whole level"},
        {"#", ""},
        {"+", ""},
        {"+/+", ""},
        {"a/+/#", ""},
        {"/", ""},
        {"a//b", ""},
        {"+/", ""},
        {"$SHARE/g/a", ""},   // the prefix is case-sensitive: an ordinary filter
        {"$sharex/#", ""},
        {"$share", "$share/<group>/<filter>: a group must follow $share/"},
        {"$share/", "$share/<group>/<filter>: a filter must follow the group"},
        {"$share/grp", "$share/<group>/<filter>: a filter must follow the group"},
        {"$share//a", "$share/<group>/<filter>: the group is empty"},
        {"$share/g+/a", "$share/<group>/<filter>: the group cannot contain + or #"},
        {"$share/g/", "a topic is at least one character"},
        {"$share/g/a+", "+ must be a whole level"},
    };
    // Rows with two faults fix which is reported: "#+" gives the + message although # is misplaced
    // as well.
    for (const auto& c : cases) EXPECT_EQ(filter_error(c.filter), c.error) << c.filter;
    EXPECT_EQ(filter_error(std::string("$share/g\0/a", 11)), "a topic cannot contain U+0000");
    // A run of + is also a misplaced wildcard, so this row requires the length to be checked
    // first.
    EXPECT_EQ(filter_error(std::string(65536, '+')), "a topic is at most 65,535 bytes");
}

TEST(TopicFilter, SharedSubscriptionParts) {
    auto p = parse_filter("$share/g/a/#");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->share_group, "g");
    EXPECT_EQ(p->filter, "a/#");
    auto plain = parse_filter("a/b");
    ASSERT_TRUE(plain);
    // An ordinary filter has no group at all, which differs from the empty group refused above.
    EXPECT_FALSE(plain->share_group);
    EXPECT_EQ(plain->filter, "a/b");
    EXPECT_EQ(parse_filter("$share").error().kind, Kind::SharedSubscription);
}

TEST(FilterMatches, Levels) {
    const struct {
        const char* filter;
        const char* topic;
        bool matches;
    } cases[] = {
        {"a/+", "a/", true},          {"a/+", "a/b", true},       {"a/+", "a", false},
        {"a/+", "a/b/c", false},      {"a/b/#", "a/b", true},     {"a/#", "a/b/c", true},
        {"a/#", "a", true},           {"+", "", true},            {"#", "", true},
        {"/", "a", false},            {"+/+", "/", true},         {"a", "a/b", false},
        {"a/b", "a/B", false},        {"a//b", "a//b", true},     {"a/+/c", "a//c", true},
        {"#", "$SYS/broker/version", false},
        {"+/broker/version", "$SYS/broker/version", false},
        {"$SYS/#", "$SYS/broker/version", true},
        {"$SYS/+/version", "$SYS/broker/version", true},
        {"#", "anything/at/all", true},
    };
    // "a/+" matches "a/" because the topic's second level exists but is empty, while "a" has one
    // level only. "a/#" takes in its parent "a". A first level starting with $ is not matched by a
    // leading wildcard, only by the literal "$SYS".
    for (const auto& c : cases) EXPECT_EQ(filter_matches(c.filter, c.topic), c.matches) << c.filter << " ~ " << c.topic;
}

}  // namespace
