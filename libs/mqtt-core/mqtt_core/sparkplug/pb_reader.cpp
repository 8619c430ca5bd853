// Protobuf wire format as sparkplug_b.proto uses it: a message is a run of fields, each a tag varint
// (field number × 8 + wire type) and a value: wire type 0 a varint (at most 10 bytes, 7 bits each, low
// group first), 1 eight bytes little-endian, 2 a varint length and that many bytes, 5 four bytes
// little-endian. Wire types 3 and 4 (groups) are not used by Sparkplug; 6 and 7 do not exist.
//
// Every cursor knows the absolute offset of its slice, so positions in nested messages are offsets into
// the whole payload. The explanation rows are recorded only when a row list is given.
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <mqtt_core/sparkplug/value_text.hpp>
#include <mqtt_core/text.hpp>

#include <fmt/format.h>

#include <bit>

namespace mqtt_core::sparkplug::pb {
namespace {

using Slice = std::span<const std::uint8_t>;
template <class T>
using Read = std::expected<T, PbError>;

// The position is an absolute payload offset, which the callers pass on unchanged through each
// level of nesting.
std::unexpected<PbError> error(std::string message, std::size_t at) {
    return std::unexpected(PbError{std::move(message), at});
}

std::string_view wire_name(std::uint8_t wt) {
    switch (wt) {
        case 0: return "varint";
        case 1: return "64-bit";
        case 2: return "length-delimited";
        case 5: return "32-bit";
        default: return "unknown";
    }
}

std::string lossy(Slice s) { return text::lossy_utf8(s); }
std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

// A decoded field key. Both positions are kept because messages about the key point at its first
// byte, while an unusable wire type is reported at the byte after it.
struct Tag {
    std::uint64_t number = 0;
    std::uint8_t wire = 0;
    std::size_t at = 0;     // the tag's first byte
    std::size_t after = 0;  // the byte after the tag
};

// One field with its value still in wire form. Which of varint and data is filled depends on the
// wire type, so callers check tag.wire before they use either. The data slice points into the
// caller's bytes and must not outlive them.
struct Field {
    Tag tag;
    std::uint64_t varint = 0;  // wire type 0
    Slice data;                // wire types 1, 2 and 5
    std::size_t data_at = 0;   // absolute offset of `data`
    std::size_t end = 0;       // absolute offset after the value

    std::uint64_t little_endian() const {
        std::uint64_t v = 0;
        // Runs from the last byte to the first, so the first ends up lowest: the bytes 01 02 give
        // 2, then 2 << 8 | 1 = 0x0201. At most 8 bytes fit, which holds for the fixed-size wire
        // types.
        for (std::size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
        return v;
    }
    // Meant for wire type 5, whose data is exactly 4 bytes; the cast then drops nothing.
    float as_float() const { return std::bit_cast<float>(static_cast<std::uint32_t>(little_endian())); }
    double as_double() const { return std::bit_cast<double>(little_endian()); }
    // Keeps the low 32 bits of a longer varint, which is how protobuf reads an oversized number
    // into a 32-bit field.
    std::uint32_t low32() const { return static_cast<std::uint32_t>(varint); }
};

// Walks one message, front to back. pos_ never passes the end of data_, and base_ turns it into an
// offset in the whole payload. A nested message gets its own cursor over the field's data, so its
// reads cannot run into the bytes of its parent. Call tag() and then value() with that tag; after
// a failure the position is somewhere inside the field, and reading must stop.
class Cursor {
public:
    Cursor(Slice data, std::size_t base) : data_(data), base_(base) {}
    bool at_end() const { return pos_ >= data_.size(); }
    std::size_t offset() const { return base_ + pos_; }

    // Adds 7 bits a byte, lowest group first, until a byte without the top bit. The bytes AC 02
    // give 44 | 2 << 7 = 300. Padded forms are accepted: 80 00 reads as 0.
    Read<std::uint64_t> varint() {
        std::uint64_t v = 0;
        for (int i = 0; i < 10; ++i) {
            if (at_end())
                return error(fmt::format("varint runs past the end at byte {}", base_ + data_.size()),
                             base_ + data_.size());
            const std::uint8_t b = data_[pos_++];
            if (i == 9) {
                // The tenth byte holds bit 63 alone; a continuation past it is not a 64-bit varint.
                if (b & 0x80) return error("varint longer than 10 bytes", offset());
                return v | static_cast<std::uint64_t>(b & 1) << 63;
            }
            // i is at most 8 here, so the largest shift is 56 and stays within 64 bits.
            v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return v;
        }
        return v;  // not reached
    }

    // Splits the key varint: 0x12 is 18, so field number 18 >> 3 = 2 and wire type 18 & 7 = 2.
    // Number 0 is passed on, and the message readers decide what to do with it.
    Read<Tag> tag() {
        const std::size_t at = offset();
        auto v = varint();
        if (!v) return std::unexpected(std::move(v.error()));
        return Tag{*v >> 3, static_cast<std::uint8_t>(*v & 7), at, offset()};
    }

    // Consumes the value that belongs to a tag just read and fills in its end. Unknown field
    // numbers have to go through here too, because the wire type alone tells how many bytes to
    // skip.
    Read<Field> value(const Tag& t) {
        Field f;
        f.tag = t;
        switch (t.wire) {
            case 0: {
                auto v = varint();
                if (!v) return std::unexpected(std::move(v.error()));
                f.varint = *v;
                break;
            }
            case 1:
            case 5:
            case 2: {
                // The 0 is a placeholder for wire type 2, replaced below by the length varint.
                std::uint64_t n = t.wire == 1 ? 8 : t.wire == 5 ? 4 : 0;
                if (t.wire == 2) {
                    auto len = varint();
                    if (!len) return std::unexpected(std::move(len.error()));
                    n = *len;
                }
                // The announced length is compared with what is left, not added to the position,
                // so a huge length cannot wrap around. The comparison is made in 64 bits, before n
                // is narrowed; once it has passed, both casts keep the value.
                const std::size_t left = data_.size() - pos_;
                if (n > left) return error(fmt::format("{} bytes announced at byte {}, only {} left", n, offset(), left), offset());
                f.data_at = offset();
                f.data = data_.subspan(pos_, static_cast<std::size_t>(n));
                pos_ += static_cast<std::size_t>(n);
                break;
            }
            case 3:
            case 4: return error(fmt::format("wire type {} (groups are not used by Sparkplug)", t.wire), t.after);
            default: return error(fmt::format("wire type {} does not exist", t.wire), t.after);
        }
        f.end = offset();
        return f;
    }

private:
    Slice data_;
    std::size_t base_;
    std::size_t pos_ = 0;
};

// The explanation being recorded, or nothing when the caller wants the model alone.
struct Rows {
    // Borrowed from the caller; the list must outlive this object and stay where it is.
    std::vector<WireField>* list = nullptr;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    bool on() const { return list != nullptr; }
    // Returns the new row's index, or none when nothing is recorded. Callers that fill in a row
    // later keep this index and not a pointer, since further pushes may move the list.
    std::size_t push(std::string name, std::string encoding, std::string value, std::size_t start, std::size_t end,
                     FieldKind kind, int depth, bool section = false) const {
        if (!list) return none;
        list->push_back({std::move(name), std::move(encoding), std::move(value), start, end, section, kind,
                         static_cast<std::uint8_t>(std::min(depth, 255))});
        return list->size() - 1;
    }
    // Null for none and whenever recording is off, so callers can write "if the row exists"
    // without asking on() first. The pointer holds only until the next push.
    WireField* at(std::size_t i) const { return list && i < list->size() ? &(*list)[i] : nullptr; }
};

std::string default_encoding(const Tag& t) { return fmt::format("{} · {}", t.number, wire_name(t.wire)); }

// The value of a skipped field as the explanation shows it.
std::string raw_text(const Field& f) {
    // The groups and the two missing wire types never get here, since reading their value already
    // fails; the default is wire type 2.
    switch (f.tag.wire) {
        case 0: return std::to_string(f.varint);
        case 1: return "8 bytes";
        case 5: return "4 bytes";
        default: return fmt::format("{} bytes", f.data.size());
    }
}

std::string timestamp_text(std::uint64_t ms) { return fmt::format("{} · {}", ms, format_epoch_ms(ms)); }
std::string datatype_text(DataType code) { return fmt::format("{} {}", code, datatype_name(code)); }
std::string flag_text(bool b) { return b ? "true" : "false"; }

// Declared ahead because the readers call each other: a metric may hold a Template, and a Template
// holds metrics.
Read<Metric> read_metric(Cursor c, const Rows& rows, int depth, int nesting);
Read<DataSet> read_dataset(Cursor c, const Rows& rows, int depth);
Read<Template> read_template(Cursor c, const Rows& rows, int depth, int nesting);

// The value of a DataSetValue or Parameter field (numbers `first` to `first + 6`); a wire type that
// does not fit the kind leaves no value.
std::optional<MetricValue> element_value(const Field& f, std::uint64_t index) {
    // The index is the field number less the first one: DataSetValue field 4 and Parameter field 6
    // both arrive as 3, a double. The callers keep it within 0 to 6.
    const auto wt = f.tag.wire;
    switch (index) {
        case 0: return wt == 0 ? std::optional<MetricValue>(IntValue{f.low32()}) : std::nullopt;
        case 1: return wt == 0 ? std::optional<MetricValue>(LongValue{f.varint}) : std::nullopt;
        case 2: return wt == 5 ? std::optional<MetricValue>(FloatValue{f.as_float()}) : std::nullopt;
        case 3: return wt == 1 ? std::optional<MetricValue>(DoubleValue{f.as_double()}) : std::nullopt;
        case 4: return wt == 0 ? std::optional<MetricValue>(BooleanValue{f.varint != 0}) : std::nullopt;
        case 5: return wt == 2 ? std::optional<MetricValue>(StringValue{lossy(f.data)}) : std::nullopt;
        // The last kind stays raw bytes. No DatasetValue or TemplateValue is ever made here, so
        // converting a cell or parameter cannot start another round of decoding.
        default: return wt == 2 ? std::optional<MetricValue>(ExtensionValue{{f.data.begin(), f.data.end()}}) : std::nullopt;
    }
}

// The bytes of a dataset_value or template_value are read at once, only to explain them: a failure
// becomes an "error" row and the metric goes on.
void explain_nested(const Field& f, const Rows& rows, int depth, int nesting, std::size_t value_row, bool is_template) {
    // Starts out as the failure for too deep a nesting, and is replaced only if the level allows a
    // reading.
    Read<std::string> summary = error(fmt::format("values nested more than {} levels deep", max_nesting), f.data_at);
    // Each Template inside a Template raises nesting by one, which bounds the recursion however
    // the bytes are built. A DataSet holds no metrics and so needs no level of its own.
    if (nesting < max_nesting) {
        Cursor nested(f.data, f.data_at);
        if (is_template) {
            auto t = read_template(nested, rows, depth + 1, nesting + 1);
            summary = t ? Read<std::string>(t->kind_text()) : std::unexpected(std::move(t.error()));
        } else {
            auto d = read_dataset(nested, rows, depth + 1);
            summary = d ? Read<std::string>(dataset_summary(*d)) : std::unexpected(std::move(d.error()));
        }
    }
    if (summary) {
        // Puts the summary in front of the size already shown, as "summary · 12 bytes". The row is
        // looked up only now because the nested reading has pushed rows since its index was taken.
        if (auto* row = rows.at(value_row)) row->value = fmt::format("{} · {}", *summary, row->value);
    } else {
        // An empty range at the failing byte. Rows recorded before the failure stay in the list
        // above this one.
        rows.push("error", "", fmt::format("{} (the value stays bytes)", summary.error().message), summary.error().at,
                  summary.error().at, FieldKind::Payload, depth + 1);
    }
}

// The wire type each Metric field 1 to 19 must have.
constexpr std::uint8_t metric_wire[20] = {0, 2, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 5, 1, 0, 2, 2, 2, 2, 2};

// Reads fields in whatever order they come. A repeated field overwrites the earlier one, and the
// value kinds share m.value, so the last value field wins. The first broken or mistyped field
// fails the whole metric, whereas numbers from 20 on are skipped. The nesting level matters only
// to the explanation; the model keeps DataSet and Template values as bytes.
Read<Metric> read_metric(Cursor c, const Rows& rows, int depth, int nesting) {
    Metric m;
    // Indices of the int_value and long_value rows, whose text is settled after the loop. With
    // recording off it collects none entries that nobody reads.
    std::vector<std::size_t> integer_rows;
    while (!c.at_end()) {
        auto t = c.tag();
        if (!t) return std::unexpected(std::move(t.error()));
        if (t->number == 0) return error(fmt::format("field number 0 at byte {} is not valid protobuf", t->at), t->at);
        auto f = c.value(*t);
        if (!f) return std::unexpected(std::move(f.error()));
        const std::uint64_t n = t->number;
        const auto row = [&](std::string name, std::string encoding, std::string value, FieldKind kind) {
            return rows.push(std::move(name), std::move(encoding), std::move(value), t->at, f->end, kind, depth);
        };
        // Must come before the wire type check: metric_wire has 20 entries, and together with the
        // test for 0 above this keeps its index within 1 to 19.
        if (n >= 20) {
            if (rows.on())
                row(fmt::format("field {}", n), default_encoding(*t),
                    raw_text(*f) + " (not in the Sparkplug B Metric, skipped)", FieldKind::VariableHeader);
            continue;
        }
        if (t->wire != metric_wire[n])
            return error(fmt::format("Metric field {} with wire type {} ({}) is not what the schema says", n, t->wire,
                                     wire_name(t->wire)),
                         t->at);
        const Slice d = f->data;
        switch (n) {
            case 1:
                m.name = lossy(d);
                if (rows.on()) row("name", "1 · string", quoted(*m.name), FieldKind::Topic);
                break;
            case 2:
                m.alias = f->varint;
                if (rows.on()) row("alias", default_encoding(*t), std::to_string(f->varint), FieldKind::PacketId);
                break;
            case 3:
                m.timestamp = f->varint;
                if (rows.on()) row("timestamp", default_encoding(*t), timestamp_text(f->varint), FieldKind::VariableHeader);
                break;
            case 4:
                // Stored as read, even above the last known code, so that the original number is
                // not lost. The conversions decide later how to treat it.
                m.datatype = f->low32();
                if (rows.on()) row("datatype", default_encoding(*t), datatype_text(f->low32()), FieldKind::VariableHeader);
                break;
            case 5:
            case 6:
            case 7: {
                const bool v = f->varint != 0;
                (n == 5 ? m.is_historical : n == 6 ? m.is_transient : m.is_null) = v;
                if (rows.on())
                    row(n == 5 ? "is_historical" : n == 6 ? "is_transient" : "is_null", default_encoding(*t), flag_text(v),
                        FieldKind::VariableHeader);
                break;
            }
            case 8:
            case 9:
                (n == 8 ? m.metadata : m.properties) = ByteString(d.begin(), d.end());
                if (rows.on())
                    row(n == 8 ? "metadata" : "properties", default_encoding(*t), fmt::format("{} bytes", d.size()),
                        FieldKind::VariableHeader);
                break;
            case 10:
                m.value = IntValue{f->low32()};
                // Called without asking rows.on(), since push does nothing when recording is off.
                // The number shown here is provisional.
                integer_rows.push_back(row("int_value", default_encoding(*t), std::to_string(f->low32()), FieldKind::Payload));
                break;
            case 11:
                m.value = LongValue{f->varint};
                integer_rows.push_back(row("long_value", default_encoding(*t), std::to_string(f->varint), FieldKind::Payload));
                break;
            case 12:
                m.value = FloatValue{f->as_float()};
                if (rows.on())
                    row("float_value", "12 · 32-bit float", value_text(TypedValue{TypedValue::Float{f->as_float()}}),
                        FieldKind::Payload);
                break;
            case 13:
                m.value = DoubleValue{f->as_double()};
                if (rows.on())
                    row("double_value", "13 · 64-bit double", value_text(TypedValue{TypedValue::Double{f->as_double()}}),
                        FieldKind::Payload);
                break;
            case 14:
                m.value = BooleanValue{f->varint != 0};
                if (rows.on()) row("boolean_value", default_encoding(*t), flag_text(f->varint != 0), FieldKind::Payload);
                break;
            case 15: {
                std::string s = lossy(d);
                if (rows.on()) row("string_value", "15 · string", quoted(s), FieldKind::Payload);
                m.value = StringValue{std::move(s)};
                break;
            }
            default: {  // 16 to 19: bytes, DataSet, Template and extension values
                ByteString raw(d.begin(), d.end());
                // Indexed by n - 16, so the order must follow the field numbers: 18 takes entry 2,
                // "template_value".
                static constexpr std::string_view names[] = {"bytes_value", "dataset_value", "template_value",
                                                             "extension_value"};
                const std::size_t value_row =
                    rows.on() ? row(std::string(names[n - 16]), default_encoding(*t), fmt::format("{} bytes", d.size()),
                                    FieldKind::Payload)
                              : Rows::none;
                if (n == 16) m.value = BytesValue{std::move(raw)};
                else if (n == 17) m.value = DatasetValue{std::move(raw)};
                else if (n == 18) m.value = TemplateValue{std::move(raw)};
                else m.value = ExtensionValue{std::move(raw)};
                // Without an explanation the nested bytes are not looked at, so a broken DataSet
                // goes unnoticed here and appears when the value is converted.
                if (rows.on() && (n == 17 || n == 18)) explain_nested(*f, rows, depth, nesting, value_row, n == 18);
            }
        }
    }
    // Integer rows show the final value under the final datatype, wherever the datatype came in the bytes.
    if (rows.on() && m.value && !integer_rows.empty()) {
        // Remains empty if a later field replaced the integer with another kind; the integer rows
        // then keep their provisional text.
        std::optional<std::uint64_t> raw;
        if (const auto* i = std::get_if<IntValue>(&*m.value)) raw = i->value;
        if (const auto* l = std::get_if<LongValue>(&*m.value)) raw = l->value;
        if (raw) {
            std::optional<DataType> dt;
            // A code above the last known one is passed on as no datatype.
            if (m.datatype && *m.datatype <= datatype::last_known) dt = m.datatype;
            const std::string text = raw_integer_text(*raw, dt);
            for (auto i : integer_rows)
                if (auto* r = rows.at(i)) r->value = text;
        }
    }
    return m;
}

// Works in two passes. The loop gathers column names, types and the undecoded Row slices; the rows
// are then converted with the complete type list. The announced column count is stored as given
// and compared with nothing, so names, types and cells may differ in number.
Read<DataSet> read_dataset(Cursor c, const Rows& rows, int depth) {
    DataSet ds;
    struct RowBytes {
        Slice data;
        std::size_t at;
    };
    // Slices with their absolute offsets, so nothing is copied and errors in the second pass still
    // point into the whole payload.
    std::vector<RowBytes> pending;
    while (!c.at_end()) {
        auto t = c.tag();
        if (!t) return std::unexpected(std::move(t.error()));
        if (t->number == 0) return error("field number 0 in a DataSet", t->after);
        auto f = c.value(*t);
        if (!f) return std::unexpected(std::move(f.error()));
        const std::uint64_t n = t->number;
        const auto row = [&](std::string name, std::string encoding, std::string value) {
            rows.push(std::move(name), std::move(encoding), std::move(value), t->at, f->end, FieldKind::Payload, depth);
        };
        if (n >= 5) {
            if (rows.on())
                row(fmt::format("field {}", n), default_encoding(*t), raw_text(*f) + " (not in the DataSet, skipped)");
            continue;
        }
        // Types come either one varint a field or packed into one length-delimited field, so field
        // 3 accepts both forms.
        const bool fits = n == 1 ? t->wire == 0 : n == 3 ? (t->wire == 0 || t->wire == 2) : t->wire == 2;
        if (!fits)
            return error(fmt::format("DataSet field {} with wire type {} ({}) is not what the schema says", n, t->wire,
                                     wire_name(t->wire)),
                         t->at);
        if (n == 1) {
            ds.num_of_columns = f->varint;
            if (rows.on()) row("num_of_columns", "1 · varint", std::to_string(f->varint));
        } else if (n == 2) {
            ds.columns.push_back(lossy(f->data));
            if (rows.on()) row(fmt::format("columns[{}]", ds.columns.size() - 1), "2 · string", quoted(ds.columns.back()));
        } else if (n == 3 && t->wire == 0) {
            ds.types.push_back(f->low32());
            if (rows.on()) row(fmt::format("types[{}]", ds.types.size() - 1), "3 · varint", datatype_text(f->low32()));
        } else if (n == 3) {
            // Packed and single entries append to the same list, so a message that mixes them
            // keeps its order. Each entry is cut to 32 bits like a single one.
            Cursor packed(f->data, f->data_at);
            std::string names;
            while (!packed.at_end()) {
                auto v = packed.varint();
                if (!v) return std::unexpected(std::move(v.error()));
                ds.types.push_back(static_cast<DataType>(*v));
                if (rows.on()) names += (names.empty() ? "" : ", ") + datatype_name(static_cast<DataType>(*v));
            }
            if (rows.on()) row("types", "3 · packed varint", names);
        } else {
            pending.push_back({f->data, f->data_at});
        }
    }
    // Rows come last so that columns and types apply wherever they stand in the message.
    for (std::size_t r = 0; r < pending.size(); ++r) {
        const auto& p = pending[r];
        // The range covers the row's content without its key and length, as only the slice was
        // kept. The value stays empty until the cells are counted.
        const std::size_t header = rows.push(fmt::format("rows[{}]", r), "4 · Row", "", p.at, p.at + p.data.size(),
                                             FieldKind::Payload, depth);
        std::vector<DataSet::Cell> cells;
        Cursor rc(p.data, p.at);
        while (!rc.at_end()) {
            auto t = rc.tag();
            if (!t) return std::unexpected(std::move(t.error()));
            // Tested before the value is read, so the message names the wrong element and not some
            // length error that follows from it.
            if (t->number == 1 && t->wire != 2) return error("a Row element that is not a DataSetValue", t->at);
            auto f = rc.value(*t);
            if (!f) return std::unexpected(std::move(f.error()));
            // Other fields of a Row are passed over, but their value had to be read first to find
            // the next tag.
            if (t->number != 1) continue;
            std::optional<MetricValue> v;
            Cursor ec(f->data, f->data_at);
            while (!ec.at_end()) {
                auto et = ec.tag();
                if (!et) return std::unexpected(std::move(et.error()));
                auto ef = ec.value(*et);
                if (!ef) return std::unexpected(std::move(ef.error()));
                // The last value field decides. If its wire type does not fit its kind, it clears
                // an earlier value as well.
                if (et->number >= 1 && et->number <= 7) v = element_value(*ef, et->number - 1);
            }
            // The cell's position selects its type and column name. An element without a usable
            // value is still appended as an empty cell; leaving it out would shift the following
            // cells to the wrong columns.
            const std::size_t k = cells.size();
            // Cells beyond the type list, and types above 34, are converted as Unknown. With types
            // [Int8], the integer 255 gives -1 in column 0 and 255 in column 1.
            const DataType code = k < ds.types.size() ? effective_datatype(ds.types[k]) : datatype::Unknown;
            DataSet::Cell cell = v ? DataSet::Cell(typed_value(*v, code)) : std::nullopt;
            if (rows.on()) {
                std::string name = k < ds.columns.size() ? ds.columns[k] : fmt::format("column {}", k);
                std::string type = k < ds.types.size() && ds.types[k] <= datatype::last_known ? datatype_name(ds.types[k])
                                                                                             : std::string("no type");
                rows.push(std::move(name), std::move(type), cell ? value_text(*cell) : std::string("no value"), t->at,
                          f->end, FieldKind::Payload, depth + 1);
            }
            cells.push_back(std::move(cell));
        }
        // An empty Row is shown as "0 cells", while one that has bytes but no elements keeps an
        // empty value and does not become a section.
        if (auto* h = rows.at(header); h && (!cells.empty() || p.data.empty())) {
            h->value = fmt::format("{} cells", cells.size());
            h->section = true;
        }
        ds.rows.push_back(std::move(cells));
    }
    return ds;
}

// More lenient than the message readers around it: a name or type with an unexpected wire type is
// passed over, not reported. Broken encoding still fails, and with it the Template that holds the
// parameter.
Read<Parameter> read_parameter(const Field& field) {
    Parameter p;
    std::optional<MetricValue> v;
    Cursor c(field.data, field.data_at);
    while (!c.at_end()) {
        auto t = c.tag();
        if (!t) return std::unexpected(std::move(t.error()));
        auto f = c.value(*t);
        if (!f) return std::unexpected(std::move(f.error()));
        if (t->number == 1 && t->wire == 2) p.name = lossy(f->data);
        else if (t->number == 2 && t->wire == 0) p.type = f->low32();
        else if (t->number >= 3 && t->number <= 9) v = element_value(*f, t->number - 3);
    }
    // Converted after the loop because the type may follow the value in the bytes.
    if (v) p.value = typed_value(*v, p.type ? effective_datatype(*p.type) : datatype::Unknown);
    return p;
}

// Unlike the value bytes of a metric, the metrics and parameters of a Template are decoded at
// once, and a failure in one of them fails the whole Template. Values nested inside those metrics
// remain bytes in the model.
Read<Template> read_template(Cursor c, const Rows& rows, int depth, int nesting) {
    Template tp;
    while (!c.at_end()) {
        auto t = c.tag();
        if (!t) return std::unexpected(std::move(t.error()));
        if (t->number == 0) return error("field number 0 in a Template", t->after);
        auto f = c.value(*t);
        if (!f) return std::unexpected(std::move(f.error()));
        const std::uint64_t n = t->number;
        const auto row = [&](std::string name, std::string encoding, std::string value) {
            return rows.push(std::move(name), std::move(encoding), std::move(value), t->at, f->end, FieldKind::Payload,
                             depth);
        };
        if (n >= 6) {
            if (rows.on())
                row(fmt::format("field {}", n), default_encoding(*t), raw_text(*f) + " (not in the Template, skipped)");
            continue;
        }
        // is_definition is the single varint; fields 1 to 4 are length-delimited.
        if (t->wire != (n == 5 ? 0 : 2))
            return error(fmt::format("Template field {} with wire type {} ({}) is not what the schema says", n, t->wire,
                                     wire_name(t->wire)),
                         t->at);
        switch (n) {
            case 1:
                tp.version = lossy(f->data);
                if (rows.on()) row("version", "1 · string", quoted(*tp.version));
                break;
            case 2: {
                // Pushed before the metric is read so that it stands above the metric's own rows;
                // its summary is known only afterwards.
                const std::size_t header = rows.on() ? row(fmt::format("metrics[{}]", tp.metrics.size()), "2 · Metric", "")
                                                     : Rows::none;
                // Nesting is handed on unchanged, because explain_nested already raised it when it
                // entered this Template.
                auto m = read_metric(Cursor(f->data, f->data_at), rows, depth + 1, nesting);
                if (!m) return std::unexpected(std::move(m.error()));
                if (auto* h = rows.at(header)) {
                    h->value = metric_summary(*m);
                    h->section = true;
                }
                tp.metrics.push_back(std::move(*m));
                break;
            }
            case 3: {
                auto p = read_parameter(*f);
                if (!p) return std::unexpected(std::move(p.error()));
                if (rows.on())
                    row(fmt::format("parameters[{}]", tp.parameters.size()), "3 · Parameter",
                        fmt::format("{} · {} · {}", p->name ? *p->name : "no name",
                                    p->type ? datatype_name(*p->type) : "no type",
                                    p->value ? value_text(*p->value) : "no value"));
                tp.parameters.push_back(std::move(*p));
                break;
            }
            case 4:
                tp.template_ref = lossy(f->data);
                if (rows.on()) row("template_ref", "4 · string", quoted(*tp.template_ref));
                break;
            default:
                tp.is_definition = f->varint != 0;
                if (rows.on()) row("is_definition", "5 · varint", flag_text(tp.is_definition));
        }
    }
    return tp;
}

// The one reading loop behind both public entry points, which differ in whether rows are recorded
// and in what they do with a failure. The payload collects the fields that were read completely,
// even when an error ends the loop.
PayloadRead read(Slice bytes, bool explain) {
    PayloadRead out;
    // Points at the list inside out, so rows must not be used once out has been moved away.
    const Rows rows{explain ? &out.rows : nullptr};
    if (bytes.empty()) {
        out.error = PbError{"empty payload", 0};
        return out;
    }
    // Ends the reading with what has been gathered: the fields and rows before the failure travel
    // with the error. The explicit move is needed because out is captured by reference and would
    // otherwise be copied.
    auto stop = [&out](PbError e) {
        out.error = std::move(e);
        return std::move(out);
    };
    Cursor c(bytes, 0);
    while (!c.at_end()) {
        auto t = c.tag();
        if (!t) return stop(std::move(t.error()));
        if (t->number == 0) return stop({fmt::format("field number 0 at byte {} is not valid protobuf", t->at), t->at});
        const std::uint64_t n = t->number;
        // The payload's own fields: 1 timestamp, 3 seq (varints); 2 metrics, 4 uuid, 5 body (length-delimited).
        if (n <= 5 && t->wire != (n == 1 || n == 3 ? 0 : 2))
            return stop({fmt::format("field {} with wire type {} is not what the Sparkplug B Payload says", n, t->wire),
                         t->at});
        auto f = c.value(*t);
        if (!f) return stop(std::move(f.error()));
        switch (n) {
            case 1:
                out.payload.timestamp = f->varint;
                // The push itself does nothing when recording is off; the condition merely spares
                // formatting a text that would be dropped.
                rows.push("timestamp", "1 · varint", rows.on() ? timestamp_text(f->varint) : "", t->at, f->end,
                          FieldKind::VariableHeader, 0);
                break;
            case 2: {
                // Starts with an empty range and no value. If the metric fails, the header stays
                // that way above the rows read so far, and the metric is not added to the payload.
                const std::size_t header = rows.push(fmt::format("metrics[{}]", out.payload.metrics.size()), "", "",
                                                     t->at, t->at, FieldKind::Payload, 0, true);
                // Covers the tag and the length varint. For a metric that begins 12 05 at byte 0,
                // the range is 0 to 2 and the metric's own fields start at byte 2.
                if (rows.on())
                    rows.push("key, length", "2 · length-delimited", fmt::format("Metric · {} bytes", f->data.size()),
                              t->at, f->data_at, FieldKind::FixedHeader, 1);
                auto m = read_metric(Cursor(f->data, f->data_at), rows, 1, 0);
                if (!m) return stop(std::move(m.error()));
                if (auto* h = rows.at(header)) {
                    // Looked up by index again, since reading the metric has pushed rows and may
                    // have moved the list.
                    h->end = f->end;
                    h->value = metric_summary(*m);
                }
                out.payload.metrics.push_back(std::move(*m));
                break;
            }
            case 3:
                out.payload.seq = f->varint;
                rows.push("seq", "3 · varint", rows.on() ? seq_text(f->varint) : "", t->at, f->end, FieldKind::PacketId, 0);
                break;
            case 4:
                out.payload.uuid = lossy(f->data);
                rows.push("uuid", "4 · string", rows.on() ? quoted(*out.payload.uuid) : "", t->at, f->end,
                          FieldKind::VariableHeader, 0);
                break;
            case 5:
                out.payload.body = ByteString(f->data.begin(), f->data.end());
                rows.push("body", "5 · bytes", rows.on() ? fmt::format("{} bytes", f->data.size()) : "", t->at, f->end,
                          FieldKind::Payload, 0);
                break;
            default:
                if (rows.on())
                    rows.push(fmt::format("field {}", n), default_encoding(*t),
                              raw_text(*f) + " (not in the Sparkplug B Payload, skipped)", t->at, f->end,
                              FieldKind::VariableHeader, 0);
        }
    }
    return out;
}

}  // namespace

// Keeps a partial result: after a failure the caller gets the rows up to that point together with
// the error, and has to look at the error to know.
PayloadRead read_payload(std::span<const std::uint8_t> bytes) { return read(bytes, true); }

// All or nothing: a failure anywhere discards the fields already read. An empty payload is a
// failure too.
std::expected<Payload, PbError> decode_payload(std::span<const std::uint8_t> bytes) {
    PayloadRead r = read(bytes, false);
    if (r.error) return std::unexpected(std::move(*r.error));
    return std::move(r.payload);
}

// The base is 0, so error positions count from the first byte of the value itself and not from the
// payload that carried it.
std::expected<DataSet, PbError> decode_dataset(std::span<const std::uint8_t> bytes) {
    return read_dataset(Cursor(bytes, 0), Rows{}, 0);
}

std::expected<Template, PbError> decode_template(std::span<const std::uint8_t> bytes) {
    return read_template(Cursor(bytes, 0), Rows{}, 0, 0);
}

}  // namespace mqtt_core::sparkplug::pb

namespace mqtt_core::sparkplug {

bool operator==(const DataSet&, const DataSet&) = default;
bool operator==(const Template&, const Template&) = default;
// Compares the kind and then the content: Int 1 and UInt 1 differ, and a NaN is not even equal to
// itself.
bool operator==(const TypedValue& a, const TypedValue& b) { return a.value == b.value; }

// Integers are reinterpreted by the datatype; other kinds keep their own kind and ignore it. An
// IntValue of 255 becomes -1 as Int8 and 255 as UInt8, and a StringValue stays text under either.
TypedValue typed_value(const MetricValue& raw, DataType datatype) {
    using TV = TypedValue;
    const DataType dt = effective_datatype(datatype);
    std::optional<std::uint64_t> integer;
    // An IntValue of 0xFFFFFFFF is therefore -1 as Int32 but 4294967295 as Int64.
    if (const auto* i = std::get_if<IntValue>(&raw)) integer = i->value;  // 32 bits, zero-extended
    if (const auto* l = std::get_if<LongValue>(&raw)) integer = l->value;
    if (integer) {
        const std::uint64_t v = *integer;
        switch (dt) {
            // Cut to the width first and then read as signed, so higher bits are ignored: 0x1FF
            // also gives -1.
            case datatype::Int8: return {TV::Int{static_cast<std::int8_t>(v & 0xFF)}};
            case datatype::Int16: return {TV::Int{static_cast<std::int16_t>(v & 0xFFFF)}};
            case datatype::Int32: return {TV::Int{static_cast<std::int32_t>(v & 0xFFFFFFFFu)}};
            case datatype::Int64: return {TV::Int{static_cast<std::int64_t>(v)}};
            case datatype::UInt8: return {TV::UInt{v & 0xFF}};
            case datatype::UInt16: return {TV::UInt{v & 0xFFFF}};
            case datatype::DateTime: return {TV::DateTime{v}};
            default: return {TV::UInt{v}};  // UInt32 and UInt64 keep all 64 bits, as do the other types
        }
    }
    return std::visit(
        [](const auto& x) -> TypedValue {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, FloatValue>) return {TV::Float{x.value}};
            else if constexpr (std::is_same_v<X, DoubleValue>) return {TV::Double{x.value}};
            else if constexpr (std::is_same_v<X, BooleanValue>) return {TV::Boolean{x.value}};
            else if constexpr (std::is_same_v<X, StringValue>) return {TV::Text{x.value}};
            else if constexpr (std::is_same_v<X, DatasetValue>) {
                // One level is decoded here. Cells never hold a DataSet or Template, and the
                // metrics of a Template keep theirs as bytes, so this does not recurse.
                auto d = pb::decode_dataset(x.value);
                return d ? TypedValue{std::move(*d)} : TypedValue{TV::Bytes{x.value}};
            } else if constexpr (std::is_same_v<X, TemplateValue>) {
                auto t = pb::decode_template(x.value);
                return t ? TypedValue{std::move(*t)} : TypedValue{TV::Bytes{x.value}};
            } else if constexpr (std::is_same_v<X, BytesValue> || std::is_same_v<X, ExtensionValue>) {
                return {TV::Bytes{x.value}};
            } else {
                return {TV::UInt{0}};  // integers were handled above
            }
        },
        raw);
}

std::optional<TypedValue> metric_typed_value(const Metric& metric, std::optional<DataType> fallback) {
    if (metric.is_null || !metric.value) return std::nullopt;
    // A code above 34 counts as absent and yields to the fallback. An explicit Unknown, code 0, is
    // known and does not.
    const DataType dt = metric.datatype && *metric.datatype <= datatype::last_known ? *metric.datatype
                                                                                    : fallback.value_or(datatype::Unknown);
    return typed_value(*metric.value, dt);
}

// Stops at the first metric of that name whatever it holds; a usable one after a null one is not
// considered.
std::optional<std::uint64_t> find_bd_seq(std::span<const Metric> metrics) {
    for (const auto& m : metrics) {
        if (!m.name || *m.name != "bdSeq") continue;
        if (m.is_null || !m.value) return std::nullopt;
        // The default to a signed type matters for large values: a LongValue with all 64 bits set
        // reads as -1 and gives none, while the same bits declared as UInt64 are returned.
        const DataType dt = m.datatype && *m.datatype <= datatype::last_known ? *m.datatype : datatype::Int64;
        const TypedValue v = typed_value(*m.value, dt);
        if (const auto* i = v.get_if<TypedValue::Int>()) return i->value >= 0 ? std::optional<std::uint64_t>(i->value) : std::nullopt;
        if (const auto* u = v.get_if<TypedValue::UInt>()) return u->value;
        // Reached by text, floats and booleans, and also by an integer declared as DateTime, which
        // is a kind of its own after the conversion.
        return std::nullopt;  // only the first "bdSeq" counts
    }
    return std::nullopt;
}

}  // namespace mqtt_core::sparkplug
