/*
 * Turns the files of a recording folder into the in-memory lists that a view can show. Opening a
 * recording first accepts its manifest, then parses the events, because their sequence-gap notes
 * must be at hand while the packets are built. The trace is walked block by block, and each loaded
 * packet gets a position as its seq, while a map leads from the recorded packet number to that
 * seq. Events can be tied to packets once that map is full; the values are read independently of
 * both. Problems in the three data files go through one shared warning collector and leave what
 * was already read in place.
 */
#include <mqtt_engine/recording/library.hpp>

#include <mqtt_engine/packet_log.hpp>
#include <mqtt_engine/recording/value_rows.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/csv_field.hpp>
#include <hvx_core/csv_records.hpp>
#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace mqtt_engine::recording {
namespace {

namespace fs = std::filesystem;
namespace sp = mqtt_core::sparkplug;

// Compared for equality in read_summary, so a folder with a lower or a higher version is refused
// before its data files are opened.
constexpr std::uint32_t supported_version = 1;
constexpr std::string_view events_file = "events.csv", packets_file = "packets.pcapng", values_file = "values.csv";

// Counts each problem but keeps the first few texts, so a file with thousands of bad rows cannot
// fill memory with messages: after 7 problems, problems is 7 and warnings holds 5. It writes
// straight into the recording being loaded, which must outlive it.
class Warnings {
public:
    explicit Warnings(LoadedRecording& out) : out_(out) {}
    void warn(std::string text) {
        ++out_.problems;
        if (out_.warnings.size() < max_warning_texts) out_.warnings.push_back(std::move(text));
    }

private:
    LoadedRecording& out_;
};

// Accepts digits with at most one leading plus, which from_chars would refuse: "+12" and "12" both
// give 12. Empty text, a minus sign, blanks or a value beyond 64 bits give none, so an empty cell
// simply means no packet.
std::optional<std::uint64_t> packet_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Bytes 78 56 34 12 give 0x12345678. The cast to an unsigned byte keeps a char of 0x80 or more
// from spreading its sign bit into the higher bytes. The bounds are not checked here; callers make
// sure that four bytes are there.
std::uint32_t le32(std::string_view d, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(d[at + static_cast<std::size_t>(i)]);
    return v;
}
std::uint16_t le16(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[at]) | (static_cast<std::uint8_t>(d[at + 1]) << 8));
}
// Rounds up to the next multiple of 4, as pcapng pads its data: 5 becomes 8, and 8 stays 8.
std::size_t pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// What a "seq gap" row of the events says about one packet. read_events keys it by packet number,
// and PacketLoader::add looks it up to mark that packet's row.
struct GapNote {
    std::string label;
    std::int64_t time_ms = 0;
    SeqGapInfo gap;
};

// The two views point into the text of the trace file, so a Block is valid just as long as that
// text; PacketLoader::add copies what it keeps.
struct Block {
    std::uint32_t interface = 0;
    std::uint64_t time_us = 0;
    std::string_view mqtt;
    std::optional<std::string_view> comment;
};

// One Enhanced Packet Block's fields; the error text of a fault.
hvx_core::Result<Block> packet_block(std::string_view body, std::size_t interfaces) {
    if (body.size() < 16) return hvx_core::fail("a packet block too short for its header");
    Block b;
    b.interface = le32(body, 0);
    if (b.interface >= interfaces) return hvx_core::fail(fmt::format("a packet on interface {}, which is not described", b.interface));
    // The timestamp is stored as two 32-bit halves, the high one first: halves 1 and 0 make
    // 4294967296. It is taken as microseconds, the pcapng default, since the interface's options
    // are not read.
    b.time_us = (static_cast<std::uint64_t>(le32(body, 4)) << 32) | le32(body, 8);
    // Held in 64 bits so that the sum in the next check cannot wrap: a claimed length of
    // 4294967295 plus 20 would be 19 in 32 bits and pass as a tiny packet.
    const std::uint64_t captured = le32(body, 12);
    if (captured + 20 > body.size()) return hvx_core::fail("a packet longer than its block");
    const std::string_view data = body.substr(20, captured);
    std::size_t at = 0;
    for (;;) {
        if (at + 4 > data.size()) return hvx_core::fail("an Exported PDU without its end of tags");
        // The Exported PDU tags are big-endian, unlike the block around them, hence be16 here and
        // le16 for the block's options.
        const std::uint16_t code = hvx_core::be16(data, at);
        const std::size_t length = hvx_core::be16(data, at + 2);
        at += 4;
        if (code == 0) break;
        // A length that runs past the data needs no check here: the test at the top of the loop
        // then fails, and the block is reported as having no end of tags.
        at += pad4(length);
    }
    b.mqtt = data.substr(at);
    // The options follow the packet data and its padding: 5 captured bytes put the first option at
    // 20 + 8 = 28. Damage among the options costs at most the comment, not the packet.
    std::size_t opt = 20 + pad4(captured);
    while (opt + 4 <= body.size()) {
        const std::uint16_t code = le16(body, opt);
        const std::size_t length = le16(body, opt + 2);
        if (code == 0) break;
        // Option 1 is the comment. One that runs past the block is ignored, and of several the
        // last counts.
        if (code == 1 && opt + 4 + length <= body.size()) b.comment = body.substr(opt + 4, length);
        opt += 4 + pad4(length);
    }
    return b;
}

// Builds the packet rows in file order. Topic aliases, acknowledgement topics and links between
// packets all depend on the packets that came before, so one loader must see the whole trace from
// its start.
class PacketLoader {
public:
    PacketLoader(LoadedRecording& out, Warnings& warnings, bool mqtt5, std::unordered_map<std::uint64_t, GapNote> notes)
        : out_(out), warnings_(warnings), mqtt5_(mqtt5), notes_(std::move(notes)) {}

    // Filled for loaded packets, so an event that names a packet beyond the load limit finds
    // nothing here. If two packets carry the same number, the later one wins.
    std::unordered_map<std::uint64_t, std::uint64_t> numbers;  // packet number → seq

    void walk(std::string_view data) {
        std::size_t at = 0;
        std::size_t interfaces = 0;
        while (at < data.size()) {
            // Returning through this ends the walk, since a block with a bad length leaves no way
            // to find the next one. Packets added before it stay.
            auto fault = [&](std::string text) {
                warnings_.warn(fmt::format("{}: byte {}: {}; the trace ends there", packets_file, at, text));
            };
            if (data.size() - at < 8) return fault("the file ends inside a block header");
            const std::uint32_t type = le32(data, at);
            const std::uint32_t total = le32(data, at + 4);
            // A block holds at least its type and its length twice, 12 bytes. The lower limit also
            // keeps the subtraction of 12 below from wrapping and makes each round move forward.
            if (total < 12 || total % 4) return fault(fmt::format("a block of {} bytes", total));
            if (total - 4 > data.size() - at) return fault(fmt::format("the file ends inside a block of {} bytes ({} left)", total, data.size() - at));
            const std::string_view body = data.substr(at + 8, total - 12);
            if (type == pcapng::section_header_type) {
                if (body.size() < 4 || le32(body, 0) != pcapng::byte_order_magic) return fault("not a little-endian pcapng section");
                // Interface numbers start again at 0 in each section, so a packet may refer just
                // to interfaces described since the last section header.
                interfaces = 0;
            } else if (type == pcapng::interface_type) {
                const std::uint16_t link = body.size() >= 2 ? le16(body, 0) : 0;
                if (link != pcapng::link_type_upper_pdu)
                    return fault(fmt::format("the interface has link type {}, not {}", link, pcapng::link_type_upper_pdu));
                ++interfaces;
            } else if (type == pcapng::enhanced_packet_type) {
                auto block = packet_block(body, interfaces);
                if (!block) return fault(block.error());
                ++ordinal_;
                // Packets beyond the limit are still parsed and counted, so the final warning can
                // tell how many were left out and faults further on are still found.
                if (out_.packets.size() >= max_loaded_packets)
                    ++skipped_;
                else
                    add(*block);
            }
            // Block types not handled above are stepped over by their length.
            at += total;
        }
    }

    std::uint64_t skipped() const { return skipped_; }

private:
    // Makes one row from one block, even when the MQTT bytes do not decode, so that positions and
    // packet numbers stay in step with the trace.
    void add(const Block& b) {
        std::optional<std::uint64_t> number;
        std::optional<std::string> comment_topic;
        if (b.comment) {
            // For "#12 topic=a/b" the leading # goes, the text before the blank gives number 12,
            // and what follows "topic=" gives "a/b". The topic runs to the end of the comment, so
            // it may contain blanks.
            std::string_view c = *b.comment;
            if (!c.empty() && c.front() == '#') c.remove_prefix(1);
            const auto blank = c.find(' ');
            number = packet_number(c.substr(0, blank));
            if (blank != std::string_view::npos && c.substr(blank + 1).starts_with("topic=")) comment_topic = std::string(c.substr(blank + 7));
        }
        // A packet without a readable number goes by its place in the trace, counted from 1.
        const std::uint64_t key = number.value_or(ordinal_);
        const bool outbound = b.interface != 1;
        const std::vector<std::uint8_t> bytes(b.mqtt.begin(), b.mqtt.end());
        mqtt_core::DecodeOptions options;
        options.version = mqtt5_ ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
        options.alias_topic = comment_topic;
        auto decoded = mqtt_core::decode_packet(bytes, options);

        LoggedPacket input;
        input.bytes = bytes;
        input.outbound = outbound;
        std::optional<std::string> topic;
        if (decoded) {
            input.packet = &decoded->packet;
            if (const auto* p = std::get_if<mqtt_core::Publish>(&decoded->packet)) topic = publish_topic(*p, outbound, comment_topic);
            if (const auto* s = std::get_if<mqtt_core::Subscribe>(&decoded->packet); s && !s->filters.empty()) topic = s->filters.front().filter;
            input.topic = topic;
            input.summary = mqtt_core::packet_summary(decoded->packet, topic, options.version, out_.summary.manifest.keep_alive_s);
            // This must run for a PUBLISH too, since that is when its topic is remembered for
            // later acknowledgements. An acknowledgement gets its topic after the summary is made,
            // so the summary does not include it.
            if (auto flow = flow_topic(decoded->packet, outbound, topic)) input.topic = std::move(flow);
        } else {
            // The packet type is the high half of the first byte: 0xD0 gives 13. Empty bytes or a
            // type of 0 are shown as type 3.
            const std::uint8_t high = bytes.empty() ? 0 : bytes.front() >> 4;
            input.raw_type = high == 0 ? 3 : high;
            input.summary = fmt::format("does not decode: {}", decoded.error().message);
        }
        PacketRecord r = packet_record(input, mqtt5_);
        r.seq = out_.packets.size() + 1;
        r.time_ms = b.time_us / 1000;
        // Relative times count from the first loaded packet. One stamped earlier, say after a
        // clock change, gets 0 instead of wrapping to a huge number.
        if (!first_us_) first_us_ = b.time_us;
        r.mono_us = b.time_us >= *first_us_ ? b.time_us - *first_us_ : 0;
        r.link.reset();
        if (!decoded) r.attention = true;
        // The Sparkplug type comes from the topic alone. No sequence tracking is repeated here;
        // gaps come from the recorded events through notes_.
        if (decoded && std::holds_alternative<mqtt_core::Publish>(decoded->packet) && topic) {
            const auto parsed = sp::SparkplugTopic::parse(*topic);
            if (const auto* m = parsed ? parsed->as_message() : nullptr) {
                r.sparkplug_type = m->message_type;
                const auto& p = std::get<mqtt_core::Publish>(decoded->packet);
                if (m->message_type == sp::MessageType::NDeath || m->message_type == sp::MessageType::DDeath) r.attention = true;
                if ((m->message_type == sp::MessageType::NCmd || m->message_type == sp::MessageType::DCmd) && p.retain && !p.payload.empty())
                    r.attention = true;
            }
        }
        if (auto note = notes_.find(key); note != notes_.end()) {
            r.seq_gap = note->second.gap;
            r.attention = true;
        }
        // Must come before the row is appended, because link_answer takes the current size of the
        // list as this row's index.
        link_answer(r, decoded ? &decoded->packet : nullptr);
        numbers[key] = r.seq;
        out_.packets.push_back(std::move(r));
    }

    // With both a topic and an alias the pair is remembered; with an alias alone the topic in the
    // comment goes first, then the remembered one. After "a/b" with alias 3, an empty topic with
    // alias 3 gives "a/b". Each direction has its own aliases, as MQTT 5 defines them. An alias
    // with no known topic gives none.
    std::optional<std::string> publish_topic(const mqtt_core::Publish& p, bool outbound, const std::optional<std::string>& comment_topic) {
        const auto alias = p.props.first<mqtt_core::TopicAlias>();
        auto& aliases = outbound ? out_aliases_ : in_aliases_;
        if (!p.topic.empty() && alias) aliases[*alias] = p.topic;
        if (!p.topic.empty() || !alias) return p.topic;
        if (comment_topic) return comment_topic;
        if (auto found = aliases.find(*alias); found != aliases.end()) return found->second;
        return std::nullopt;
    }

    // The acknowledgements of a QoS 1 or 2 PUBLISH show its topic, as they do in a live connection:
    // the topic of the last PUBLISH with that packet identifier in the flow's direction. PUBREL travels
    // the way the PUBLISH did, the others the other way.
    std::optional<std::string> flow_topic(const mqtt_core::Packet& packet, bool outbound, const std::optional<std::string>& topic) {
        if (const auto* p = std::get_if<mqtt_core::Publish>(&packet)) {
            if (p->qos != mqtt_core::QoS::AtMostOnce && topic) flow_topics_[{outbound, p->pid}] = *topic;
            return std::nullopt;
        }
        const mqtt_core::Ack* ack = nullptr;
        bool publish_outbound = !outbound;
        if (const auto* a = std::get_if<mqtt_core::PubAck>(&packet)) ack = a;
        if (const auto* a = std::get_if<mqtt_core::PubRec>(&packet)) ack = a;
        if (const auto* a = std::get_if<mqtt_core::PubComp>(&packet)) ack = a;
        if (const auto* a = std::get_if<mqtt_core::PubRel>(&packet)) {
            ack = a;
            publish_outbound = outbound;
        }
        if (!ack) return std::nullopt;
        // An inbound PUBACK with identifier 7 looks up the outbound PUBLISH 7. The entry stays
        // after a match, so PUBREC, PUBREL and PUBCOMP of one QoS 2 flow all find it, until a
        // later PUBLISH with that identifier replaces it.
        const auto found = flow_topics_.find({publish_outbound, ack->pid});
        if (found == flow_topics_.end()) return std::nullopt;
        return found->second;
    }

    // Links neighbours of an exchange both ways. For an outbound QoS 2 PUBLISH with seq 1 and its
    // PUBREC 2, PUBREL 3 and PUBCOMP 4, row 1 links to 2; row 2 links back to 1 until PUBREL turns
    // it to 3; row 3 ends at 4, and row 4 points back to 3.
    void link_answer(PacketRecord& r, const mqtt_core::Packet* packet) {
        if (!r.packet_id || !packet) return;
        const auto index = out_.packets.size();
        const bool answer = std::holds_alternative<mqtt_core::PubAck>(*packet) || std::holds_alternative<mqtt_core::PubRec>(*packet) ||
                            std::holds_alternative<mqtt_core::PubRel>(*packet) || std::holds_alternative<mqtt_core::PubComp>(*packet) ||
                            std::holds_alternative<mqtt_core::SubAck>(*packet) || std::holds_alternative<mqtt_core::UnsubAck>(*packet);
        if (answer) {
            auto found = waiting_.find({r.outbound, *r.packet_id});
            if (found != waiting_.end()) {
                out_.packets[found->second].link = r.seq;
                r.link = out_.packets[found->second].seq;
            }
        }
        // Its answer travels the other way.
        waiting_[{!r.outbound, *r.packet_id}] = index;
    }

    LoadedRecording& out_;
    Warnings& warnings_;
    bool mqtt5_;
    std::unordered_map<std::uint64_t, GapNote> notes_;
    // Index of the last packet with an identifier, keyed by the direction its answer would travel.
    // Indexes are used because the packet list moves its rows as it grows.
    std::map<std::pair<bool, std::uint16_t>, std::size_t> waiting_;
    std::unordered_map<std::uint16_t, std::string> in_aliases_, out_aliases_;
    std::map<std::pair<bool, std::uint16_t>, std::string> flow_topics_;  // by the PUBLISH's direction and identifier
    std::optional<std::uint64_t> first_us_;
    std::uint64_t ordinal_ = 0;
    std::uint64_t skipped_ = 0;
};

// The first three runs of digits in 0 ... 255.
std::optional<SeqGapInfo> gap_numbers(std::string_view detail) {
    std::vector<std::uint8_t> found;
    for (std::size_t i = 0; i < detail.size() && found.size() < 3;) {
        if (detail[i] < '0' || detail[i] > '9') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < detail.size() && detail[j] >= '0' && detail[j] <= '9') ++j;
        // A run above 255 is passed over instead of ending the search. The order is expected, got,
        // lost: "7, 10, 3" gives those three in turn.
        const auto n = packet_number(detail.substr(i, j - i));
        if (n && *n <= 255) found.push_back(static_cast<std::uint8_t>(*n));
        i = j;
    }
    if (found.size() < 3) return std::nullopt;
    return SeqGapInfo{found[0], found[1], found[2]};
}

// Names the device, or the edge node when the message has no device. A topic that is not a
// Sparkplug message is kept whole.
std::string gap_label(const std::string& topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (const auto* m = parsed ? parsed->as_message() : nullptr)
        return fmt::format("{} {}", sp::message_type_text(m->message_type), m->device_id.value_or(m->edge_node_id));
    return topic;
}

// A cell of outside text as the writer had it, without the guard that keeps spreadsheets from
// taking it for a formula.
std::string text_cell(std::string_view cell) { return std::string(hvx_core::unguard_text_field(cell)); }

// numbers grows in step with out.events: entry i is the packet number that event i names, or none.
// load_recording relies on this to resolve the packets later, so a skipped row must add to
// neither.
std::unordered_map<std::uint64_t, GapNote> read_events(LoadedRecording& out, Warnings& warnings, const hvx_core::Result<std::string>& text,
                                                       std::vector<std::optional<std::uint64_t>>& numbers) {
    std::unordered_map<std::uint64_t, GapNote> notes;
    if (!text) {
        warnings.warn(fmt::format("{}: {}", events_file, text.error()));
        return notes;
    }
    const CsvText csv = parse_csv(*text);
    // Row 0 is the header. Row numbers in warnings count it as row 1.
    for (std::size_t i = 1; i < csv.rows.size(); ++i) {
        const auto& f = csv.rows[i];
        const auto time = f.size() == 5 ? parse_time_text(f[0]) : std::nullopt;
        if (!time) {
            warnings.warn(fmt::format("{}: row {} does not parse", events_file, i + 1));
            continue;
        }
        EventRow row{*time, f[1], text_cell(f[2]), text_cell(f[3]), std::nullopt};
        const auto number = packet_number(f[4]);
        if (number && row.event == "seq gap")
            if (auto gap = gap_numbers(row.detail)) notes[*number] = {gap_label(row.topic), row.time_ms, *gap};
        numbers.push_back(number);
        out.events.push_back(std::move(row));
    }
    if (csv.ends_in_quotes) warnings.warn(fmt::format("{} ends inside a quoted field", events_file));
    return notes;
}

// Groups the rows into one series per topic and metric. Rows without a finite number still count
// and set the last value, but add no sample.
void read_values(LoadedRecording& out, Warnings& warnings, const hvx_core::Result<std::string>& text) {
    if (!text) {
        warnings.warn(fmt::format("{}: {}", values_file, text.error()));
        return;
    }
    const CsvText csv = parse_csv(*text);
    // Holds positions in out.series, since references would break when that vector grows.
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    for (std::size_t i = 1; i < csv.rows.size(); ++i) {
        const auto& f = csv.rows[i];
        const auto time = f.size() == 8 ? parse_time_text(f[0]) : std::nullopt;
        if (!time) {
            warnings.warn(fmt::format("{}: row {} does not parse", values_file, i + 1));
            continue;
        }
        ++out.value_rows;
        std::string topic = text_cell(f[2]), metric = text_cell(f[3]);
        auto [at, fresh] = index.try_emplace({topic, metric}, out.series.size());
        if (fresh) out.series.push_back({std::move(topic), std::move(metric), f[6], 0, {}, std::nullopt, std::nullopt, {}});
        ValueSeries& s = out.series[at->second];
        ++s.rows;
        s.last_value = text_cell(f[4]);
        double number = 0;
        const auto [end, ec] = std::from_chars(f[5].data(), f[5].data() + f[5].size(), number);
        // The whole cell must be a number, so "12abc" is refused. The finite check is needed
        // because from_chars also accepts "inf" and "nan".
        if (f[5].empty() || ec != std::errc() || end != f[5].data() + f[5].size() || !std::isfinite(number)) continue;
        // The extremes cover rows past the sample limit too, so they may lie outside the samples
        // that are kept.
        s.min = std::min(s.min.value_or(number), number);
        s.max = std::max(s.max.value_or(number), number);
        if (s.samples.size() < max_series_samples) s.samples.emplace_back(*time, number);
    }
    if (csv.ends_in_quotes) warnings.warn(fmt::format("{} ends inside a quoted field", values_file));
}

// A file that is missing or cannot be measured counts as 0, so a folder without some data files is
// still listed.
std::uint64_t size_of(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

}  // namespace

CsvText parse_csv(std::string_view raw) {
    hvx_core::CsvRecords read = hvx_core::read_csv_records(raw);
    CsvText out;
    out.ends_in_quotes = read.ends_in_quotes;
    out.rows.reserve(read.records.size());
    for (auto& record : read.records) out.rows.push_back(std::move(record.fields));
    return out;
}

hvx_core::Result<RecordingSummary> read_summary(const fs::path& folder) {
    const fs::path path = folder / manifest_file;
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(fmt::format("{}: {}", path.string(), text.error()));
    auto manifest = read_manifest(*text);
    if (!manifest) return hvx_core::fail(fmt::format("{}: {}", path.string(), manifest.error()));
    if (manifest->version != supported_version)
        return hvx_core::fail(fmt::format("{}: recording format version {} is not supported (this reads version {})", path.string(),
                                          manifest->version, supported_version));
    RecordingSummary s{std::move(*manifest), folder, 0};
    for (auto name : {packets_file, values_file, events_file}) s.size += size_of(folder / name);
    return s;
}

// A directory that cannot be opened gives an empty list, and an error midway ends the listing with
// what was found so far.
std::vector<RecordingSummary> list_recordings(const fs::path& dir) {
    std::vector<RecordingSummary> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // is_directory follows links, so a link to a folder would pass it; the second test keeps
        // those out.
        if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
        if (auto s = read_summary(it->path())) out.push_back(std::move(*s));
    }
    std::sort(out.begin(), out.end(), [](const RecordingSummary& a, const RecordingSummary& b) {
        if (a.manifest.started_ms != b.manifest.started_ms) return a.manifest.started_ms > b.manifest.started_ms;
        // Equal start times fall back to the folder path, so the order does not depend on how the
        // file system lists them.
        return a.folder < b.folder;
    });
    return out;
}

LoadedRecording load_recording(RecordingSummary summary, const RecordingFiles& files) {
    LoadedRecording out;
    out.summary = std::move(summary);
    Warnings warnings(out);
    // Any version text other than "3.1.1" is decoded as MQTT 5.
    const bool mqtt5 = out.summary.manifest.mqtt_version != "3.1.1";
    std::vector<std::optional<std::uint64_t>> numbers;
    auto notes = read_events(out, warnings, files.events, numbers);
    PacketLoader loader(out, warnings, mqtt5, std::move(notes));
    if (files.packets)
        loader.walk(*files.packets);
    else
        warnings.warn(fmt::format("{}: {}", packets_file, files.packets.error()));
    for (std::size_t i = 0; i < out.events.size(); ++i) {
        // Turns the recorded number into the loaded seq: if packet 500 was loaded as the third,
        // the event gets 3. This has to wait until the walk has filled the map.
        auto found = numbers[i] ? loader.numbers.find(*numbers[i]) : loader.numbers.end();
        out.events[i].packet = found == loader.numbers.end() ? std::nullopt : std::optional(found->second);
    }
    if (loader.skipped()) warnings.warn(fmt::format("{} packets after the first {} were not loaded", loader.skipped(), max_loaded_packets));
    read_values(out, warnings, files.values);
    // Samples were cut off in file order before this sort. The sort is stable, so samples with
    // equal times keep their order in the file.
    for (auto& s : out.series)
        std::stable_sort(s.samples.begin(), s.samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

hvx_core::Result<LoadedRecording> recordings_library(const fs::path& folder) {
    auto summary = read_summary(folder);
    if (!summary) return hvx_core::fail(summary.error());
    // A failed read is kept as an error in its field and becomes a warning in load_recording, so a
    // missing data file does not stop the others.
    RecordingFiles files{hvx_core::read_file(folder / events_file), hvx_core::read_file(folder / packets_file),
                         hvx_core::read_file(folder / values_file)};
    return load_recording(std::move(*summary), files);
}

}  // namespace mqtt_engine::recording
