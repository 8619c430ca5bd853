// The ".mbmap.json" writer. The layout is fixed so files diff well and stay hand-editable:
//
//   {
//     "schema": 1,
//     "title": "Cold room",
//     "registers": [
//       { "address": 0, "name": "temp_room", "type": "int16", "scale": { "div": 10.0 }, "unit": "°C" },
//       { "address": 5, "name": "status", "type": "bits", "bits": ["run", "defrost"] }
//     ]
//   }
//
// Map keys one per line, one register per line, everything inside a register on that line, and a
// final line feed. Keys whose value is the default are left out.
#include <mb_core/map.hpp>

#include <mb_core/number_text.hpp>
#include <mb_core/text.hpp>

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace mb_core {
namespace {

// A JSON string: quotes and backslashes escaped, \b \f \n \r \t, \u00xx for the other control
// characters, everything else as UTF-8. A byte that is not UTF-8 becomes U+FFFD so the file stays
// readable.
void put_string(std::string& out, std::string_view s) {
    out.push_back('"');
    while (!s.empty()) {
        // `s` shrinks from the front, so s[0] is the first byte of the scalar just decoded. The
        // scalar's length is removed for invalid input too, which is how the loop moves past a bad
        // byte once its replacement is written.
        const text::Scalar sc = text::next_scalar(s);
        const char c = s[0];
        if (!sc.valid) {
            out += "\uFFFD";
        } else if (sc.length > 1) {
            out.append(s.substr(0, sc.length));
        } else {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20)
                        out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    else
                        out.push_back(c);
            }
        }
        s.remove_prefix(sc.length);
    }
    out.push_back('"');
}

std::string json_string(std::string_view s) {
    std::string out;
    put_string(out, s);
    return out;
}

// Judges by the resulting factor, so a scale whose factor is 1 is left out whichever operation it
// uses. A NaN factor differs from 1.0 and so counts as a scale, which lets check_finite see it.
bool has_scale(const Scale& s) { return s.factor() != 1.0; }

// One register line's pairs, "{ " ... " }".
class Line {
public:
    // The key is escaped here, but `value_json` is appended as it stands, so callers must pass
    // finished JSON such as the result of json_string or json_number. A repeated key would be
    // written twice.
    void pair(std::string_view key, std::string_view value_json) {
        text_ += first_ ? "{ " : ", ";
        first_ = false;
        put_string(text_, key);
        text_ += ": ";
        text_ += value_json;
    }
    std::string finish() { return text_ + (first_ ? "{ }" : " }"); }

private:
    std::string text_;
    bool first_ = true;
};

// The order of the pair calls is the order of the keys in the file, so moving one changes the
// saved text of registers that have that key. Register::to_json_value tests the same conditions; a
// field added to one has to be added to the other to keep the two forms alike.
std::string register_line(const Register& r) {
    Line line;
    line.pair("address", fmt::format("{}", r.address));
    line.pair("name", json_string(r.name));
    if (!r.label.empty()) line.pair("label", json_string(r.label));
    if (r.kind != RegisterKind::Holding) line.pair("kind", json_string(kind_text(r.kind)));
    line.pair("type", json_string(r.type.fmt()));
    if (r.order != WordOrder::ABCD) line.pair("order", json_string(order_text(r.order)));
    // The operation becomes the key and the stored value is written instead of the factor, so a
    // division by 10 stays { "div": 10.0 }. Doubled braces are fmt's escape for a single one.
    if (has_scale(r.scale))
        line.pair("scale", fmt::format("{{ \"{}\": {} }}", r.scale.op == Scale::Op::Mul ? "mul" : "div",
                                       json_number(r.scale.value)));
    if (r.offset != 0.0) line.pair("offset", json_number(r.offset));
    if (!r.unit.empty()) line.pair("unit", json_string(r.unit));
    if (r.writable) line.pair("writable", "true");
    // These test whether a value is present, not whether it is zero, so a minimum of 0 is still
    // written, as 0.0. check_finite does not look at these three: an infinite one becomes null in
    // json_number.
    if (r.min) line.pair("min", json_number(*r.min));
    if (r.max) line.pair("max", json_number(*r.max));
    if (r.step) line.pair("step", json_number(*r.step));
    if (r.accepts)
        line.pair("accepts", fmt::format("[{}, {}]", json_number(r.accepts->first), json_number(r.accepts->second)));
    if (!r.bits.empty()) {
        std::string list = "[";
        for (std::size_t i = 0; i < r.bits.size(); ++i) {
            if (i) list += ", ";
            put_string(list, r.bits[i]);
        }
        line.pair("bits", list + "]");
    }
    if (!r.enum_labels.empty()) {
        // JSON keys must be strings, so value 3 is written as "3".
        Line labels;
        for (const auto& [value, label] : r.enum_labels) labels.pair(fmt::format("{}", value), json_string(label));
        line.pair("enum", labels.finish());
    }
    if (!r.sentinel.empty()) line.pair("sentinel", fmt::format("[{}]", fmt::join(r.sentinel, ", ")));
    if (r.invalid_when)
        line.pair("invalid_when",
                  fmt::format("{{ \"address\": {}, \"bit\": {} }}", r.invalid_when->address, r.invalid_when->bit));
    if (r.group) line.pair("group", json_string(*r.group));
    if (r.note) line.pair("note", json_string(*r.note));
    return line.finish();
}

// The reader refuses null for these, so a map holding such a value could be saved but never
// opened again.
hvx_core::Status check_finite(const Register& r) {
    // Names one problem at most, in the order offset, scale, accepted range. The scale counts only
    // when has_scale holds, since otherwise it is not written.
    const char* bad = nullptr;
    if (!std::isfinite(r.offset)) bad = "the offset";
    else if (has_scale(r.scale) && !std::isfinite(r.scale.value)) bad = "the scale";
    else if (r.accepts && !(std::isfinite(r.accepts->first) && std::isfinite(r.accepts->second)))
        bad = "the accepted range";
    if (!bad) return hvx_core::ok();
    return hvx_core::fail(
        fmt::format("register \"{}\" at address {}: {} is not a finite number", r.name, r.address, bad));
}

nlohmann::json json_value_number(double v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
}

}  // namespace

hvx_core::Result<std::string> Map::to_json() const {
    // Runs over the registers before any text is built, so a failure returns the first bad
    // register's error and no partial file.
    for (const auto& r : registers)
        if (auto ok = check_finite(r); !ok) return std::unexpected(std::move(ok.error()));

    std::vector<std::string> lines;
    lines.push_back(fmt::format("\"schema\": {}", schema));
    lines.push_back("\"title\": " + json_string(title));
    if (!category.empty()) lines.push_back("\"category\": " + json_string(category));
    lines.push_back(fmt::format("\"address_base\": {}", address_base));
    if (max_per_read != 64) lines.push_back(fmt::format("\"max_per_read\": {}", max_per_read));
    if (note) lines.push_back("\"note\": " + json_string(*note));
    // The whole register list is one entry of `lines`, with its own line breaks inside. Both
    // joining loops put the separator before an entry, so the last one has no trailing comma,
    // which JSON forbids.
    std::string regs = "\"registers\": [";
    if (registers.empty()) {
        regs += "]";
    } else {
        for (std::size_t i = 0; i < registers.size(); ++i) regs += (i ? ",\n    " : "\n    ") + register_line(registers[i]);
        regs += "\n  ]";
    }
    lines.push_back(std::move(regs));

    std::string out = "{\n";
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ",\n  " : "  ") + lines[i];
    out += "\n}\n";
    return out;
}

// Has no error path: json_value_number turns a number that is not finite into null. nlohmann::json
// sorts object keys, so here the order of the assignments does not affect the result.
nlohmann::json Register::to_json_value() const {
    nlohmann::json o = nlohmann::json::object();
    o["address"] = address;
    o["name"] = name;
    if (!label.empty()) o["label"] = label;
    if (kind != RegisterKind::Holding) o["kind"] = kind_text(kind);
    o["type"] = type.fmt();
    if (order != WordOrder::ABCD) o["order"] = order_text(order);
    if (has_scale(scale)) o["scale"] = {{scale.op == Scale::Op::Mul ? "mul" : "div", json_value_number(scale.value)}};
    if (offset != 0.0) o["offset"] = json_value_number(offset);
    if (!unit.empty()) o["unit"] = unit;
    if (writable) o["writable"] = true;
    if (min) o["min"] = json_value_number(*min);
    if (max) o["max"] = json_value_number(*max);
    if (step) o["step"] = json_value_number(*step);
    if (accepts) o["accepts"] = {json_value_number(accepts->first), json_value_number(accepts->second)};
    if (!bits.empty()) o["bits"] = bits;
    if (!enum_labels.empty()) {
        nlohmann::json labels = nlohmann::json::object();
        for (const auto& [value, text] : enum_labels) labels[std::to_string(value)] = text;
        o["enum"] = std::move(labels);
    }
    if (!sentinel.empty()) o["sentinel"] = sentinel;
    if (invalid_when) o["invalid_when"] = {{"address", invalid_when->address}, {"bit", invalid_when->bit}};
    if (group) o["group"] = *group;
    if (note) o["note"] = *note;
    return o;
}

}  // namespace mb_core
