// The DNS message codec of the broker search: a compressed answer as a responder sends it, and
// datagrams that loop, point forward, overrun or oversize, which must be refused or dropped
// without reading outside the datagram.
#include <mqtt_engine/discover/dns_message.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace mqtt_engine::discover;
using Bytes = std::vector<std::uint8_t>;

// A response to a browse of "_mqtt._tcp.local.": the PTR answer, then SRV, TXT and A records in the
// additional section, every name after the first compressed.
const Bytes compressed_answer{
    0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x05, 0x5f, 0x6d, 0x71,
    0x74, 0x74, 0x04, 0x5f, 0x74, 0x63, 0x70, 0x05, 0x6c, 0x6f, 0x63, 0x61, 0x6c, 0x00, 0x00, 0x0c,
    0x00, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x0f, 0x0c, 0x42, 0x65, 0x6e, 0x63, 0x68, 0x20, 0x42,
    0x72, 0x6f, 0x6b, 0x65, 0x72, 0xc0, 0x0c, 0xc0, 0x28, 0x00, 0x21, 0x80, 0x01, 0x00, 0x00, 0x00,
    0x78, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x07, 0x5b, 0x05, 0x62, 0x65, 0x6e, 0x63, 0x68, 0xc0,
    0x17, 0xc0, 0x28, 0x00, 0x10, 0x80, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x16, 0x09, 0x76, 0x65,
    0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x35, 0x03, 0x74, 0x6c, 0x73, 0x07, 0x50, 0x61, 0x74, 0x68,
    0x3d, 0x2f, 0x78, 0xc0, 0x49, 0x00, 0x01, 0x80, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x04, 0xc0,
    0xa8, 0x07, 0x14};

Bytes dns_header(std::uint16_t answers) { return {0, 0, 0x84, 0, 0, 0, 0, std::uint8_t(answers), 0, 0, 0, 0}; }

void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }

// One record of `type` whose owner is "a." and whose data is `data`.
Bytes one_record(std::uint16_t type, const Bytes& data) {
    Bytes out = dns_header(1);
    append(out, {1, 'a', 0, 0, std::uint8_t(type), 0, 1, 0, 0, 0, 120, std::uint8_t(data.size() >> 8),
                 std::uint8_t(data.size())});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(DnsMessage, ReadsACompressedAnswer) {
    auto m = dns::decode(compressed_answer);
    ASSERT_TRUE(m) << m.error();
    EXPECT_TRUE(m->response);
    ASSERT_EQ(m->records.size(), 4u);
    const dns::Name instance{"Bench Broker", "_mqtt", "_tcp", "local"};
    EXPECT_EQ(m->records[0].type, dns::type_ptr);
    EXPECT_EQ(dns::name_text(m->records[0].name), "_mqtt._tcp.local.");
    EXPECT_EQ(m->records[0].target, instance);
    EXPECT_EQ(m->records[1].type, dns::type_srv);
    EXPECT_EQ(m->records[1].name, instance);
    EXPECT_EQ(m->records[1].port, 1883);
    EXPECT_EQ(dns::name_text(m->records[1].target), "bench.local.");
    ASSERT_EQ(m->records[2].txt.size(), 3u);
    EXPECT_EQ(m->records[2].txt[0], (std::pair<std::string, std::optional<std::string>>{"version", "5"}));
    EXPECT_EQ(m->records[2].txt[1].second, std::nullopt);
    EXPECT_EQ(m->records[2].txt[2].first, "Path");
    EXPECT_EQ(dns::name_text(m->records[3].name), "bench.local.");
    EXPECT_EQ(m->records[3].address->to_string(), "192.168.7.20");
}

TEST(DnsMessage, QueryReadsBackWithItsQuestions) {
    const std::vector<dns::Question> qs{{dns::name_from_text("_mqtt._tcp.local."), dns::type_ptr, true},
                                        {dns::name_from_text("bench.local"), dns::type_aaaa, false}};
    auto m = dns::decode(dns::encode_query(7, qs));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->id, 7);
    EXPECT_FALSE(m->response);
    ASSERT_EQ(m->questions.size(), 2u);
    EXPECT_EQ(m->questions[0].name, qs[0].name);
    EXPECT_TRUE(m->questions[0].unicast_response);
    EXPECT_EQ(m->questions[1].type, dns::type_aaaa);
    EXPECT_FALSE(m->questions[1].unicast_response);
}

TEST(DnsMessage, RefusesMalformedNames) {
    struct Case {
        const char* what;
        Bytes datagram;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than a header", {0, 0, 0x84, 0}});
    {
        Bytes d = dns_header(1);
        append(d, {0xC0, 12});  // points at itself
        cases.push_back({"a pointer to itself", d});
    }
    {
        Bytes d = dns_header(1);
        append(d, {0xC0, 14, 1, 'a', 0});  // points forward
        cases.push_back({"a pointer forward", d});
    }
    {
        Bytes d = dns_header(1);
        append(d, {0xC0, 0xFF});
        cases.push_back({"a pointer past the end", d});
    }
    {
        Bytes d = dns_header(1);
        for (int i = 0; i < 5; ++i) {
            d.push_back(63);
            d.insert(d.end(), 63, 'n');
        }
        d.push_back(0);
        cases.push_back({"a name over 255 bytes", d});
    }
    {
        Bytes d = dns_header(1);
        append(d, {10, 'a', 'b'});
        cases.push_back({"a label cut short", d});
    }
    {
        Bytes d = dns_header(1);
        append(d, {0x40, 1, 0});
        cases.push_back({"an unknown label kind", d});
    }
    {
        Bytes d = one_record(dns::type_a, {1, 2, 3, 4});
        d.resize(d.size() - 2);
        cases.push_back({"record data past the end", d});
    }
    {
        Bytes d = dns_header(2);  // says two records, holds one
        append(d, {1, 'a', 0, 0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 1, 2, 3, 4});
        cases.push_back({"fewer records than counted", d});
    }
    for (const Case& c : cases) EXPECT_FALSE(dns::decode(c.datagram)) << c.what;
}

// Two records: the first's data is a chain of `links` pointers, each to the one before, ending in
// its owner "x."; the second's owner points at the chain's last link.
Bytes pointer_chain(int links) {
    Bytes d = dns_header(2);
    append(d, {1, 'x', 0, 0, 99, 0, 1, 0, 0, 0, 0, 0, std::uint8_t(2 * links)});
    for (int i = 0; i < links; ++i) append(d, {0xC0, std::uint8_t(i == 0 ? 12 : d.size() - 2)});
    append(d, {0xC0, std::uint8_t(d.size() - 2), 0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 1, 2, 3, 4});
    return d;
}

TEST(DnsMessage, BoundsThePointersOfOneName) {
    auto within = dns::decode(pointer_chain(int(dns::max_pointer_jumps) - 1));
    ASSERT_TRUE(within) << within.error();
    ASSERT_EQ(within->records.size(), 1u);
    EXPECT_EQ(dns::name_text(within->records[0].name), "x.");
    EXPECT_FALSE(dns::decode(pointer_chain(int(dns::max_pointer_jumps))));
}

TEST(DnsMessage, DropsRecordsWithBadDataButKeepsTheRest) {
    struct Case {
        const char* what;
        std::uint16_t type;
        Bytes data;
    };
    const std::vector<Case> cases{
        {"an A record of 5 bytes", dns::type_a, {1, 2, 3, 4, 5}},
        {"an AAAA record of 4 bytes", dns::type_aaaa, {1, 2, 3, 4}},
        {"an SRV record without its target", dns::type_srv, {0, 0, 0, 0, 0x07, 0x5b}},
        {"a PTR whose target loops", dns::type_ptr, {0xC0, 25}},
        {"a PTR whose target runs past its data", dns::type_ptr, {3, 'a', 'b', 'c'}},
        {"a TXT record over the cap", dns::type_txt, Bytes(dns::max_txt_bytes + 1, 3)},
    };
    for (const Case& c : cases) {
        Bytes d = one_record(c.type, c.data);
        d[7] = 2;  // a second, good record follows
        append(d, {1, 'b', 0, 0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 10, 0, 0, 1});
        auto m = dns::decode(d);
        ASSERT_TRUE(m) << c.what << ": " << m.error();
        ASSERT_EQ(m->records.size(), 1u) << c.what;
        EXPECT_EQ(m->records[0].address->to_string(), "10.0.0.1") << c.what;
    }
}

TEST(DnsMessage, TxtStringsCutShortEndTheList) {
    auto m = dns::decode(one_record(dns::type_txt, {3, 'a', '=', '1', 9, 'b'}));
    ASSERT_TRUE(m) << m.error();
    ASSERT_EQ(m->records.size(), 1u);
    ASSERT_EQ(m->records[0].txt.size(), 1u);
    EXPECT_EQ(m->records[0].txt[0].second, "1");
}

TEST(DnsMessage, NamesCompareWithoutCase) {
    EXPECT_TRUE(dns::same_name(dns::name_from_text("_MQTT._tcp.Local."), dns::name_from_text("_mqtt._tcp.local")));
    EXPECT_TRUE(dns::ends_with(dns::Name{"x", "_mqtt", "_tcp", "local"}, dns::name_from_text("_mqtt._TCP.local.")));
    EXPECT_FALSE(dns::ends_with(dns::Name{"local"}, dns::name_from_text("_mqtt._tcp.local.")));
}

}  // namespace
