/*
 * Turns facts about an OPC UA connection and its server into key/value rows, and paints those rows
 * as titled grids. The data goes one way: a rows function reads the snapshot or the node facts
 * into rows of styled segments, section() puts the header above, and fact_grid lays the rows out
 * through fact_row. Missing values are settled while the rows are built, so the painting code has
 * no case for them. Nothing is kept between calls except one shared empty set of facts, and the
 * rows are built again on each call.
 */
#include <opc_ui/server/info_panel.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/number.hpp>
#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::server {

namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;

// Pixel sizes of the grid. The key column takes key_share of the width until key_widest stops it,
// which happens from 392 px on.
constexpr float row_height = 23;
constexpr float key_share = 0.5f;
constexpr float key_widest = 196;
constexpr float key_left = 12;
constexpr float key_right_gap = 16;
constexpr float value_right_gap = 4;
constexpr float space_after_grid = 8;
constexpr float key_size = 11;
constexpr float value_size = 12;

FactSegment normal(std::string text) { return {std::move(text), FactStyle::Normal}; }
FactSegment muted(std::string text) { return {std::move(text), FactStyle::Muted}; }

std::vector<FactSegment> number_fact(const std::optional<std::uint32_t>& number) {
    if (!number) return absent_fact();
    return {normal(std::to_string(*number))};
}

// Stands in an empty set of facts when the connection has none, so the callers test single fields
// and never the pointer. The result is a reference, either to the static or into conn, so it must
// not be kept longer than the snapshot's facts.
const live::ServerFacts& session_facts_of(const live::ConnSnapshot& conn) {
    static const live::ServerFacts none;
    return conn.server_facts ? *conn.server_facts : none;
}

// There is no default case: Anonymous leaves the switch and shares the final return with any value
// outside the three enumerators.
std::string identity_text(const live::RowLogin& login) {
    switch (login.kind) {
    case live::LoginKind::UserName: return "UserNameIdentityToken · " + login.text;
    case live::LoginKind::Certificate: return "X509IdentityToken · " + login.text;
    case live::LoginKind::Anonymous: break;
    }
    return "AnonymousIdentityToken";
}

std::vector<FactSegment> software_version(const server::ServerNodesFacts& facts) {
    if (!facts.software_version) return absent_fact();
    std::vector<FactSegment> value{normal(*facts.software_version)};
    // A build number is shown only behind a version, never alone. The muted segment brings its own
    // leading space because fact_row joins segments with no gap: version "1.4" with build "77"
    // reads "1.4 build 77".
    if (facts.build_number) value.push_back(muted(" build " + *facts.build_number));
    return value;
}

std::vector<FactSegment> limit_value(const server::OperationLimit& limit) {
    // The standard's 0 means "no limit"; an unread limit says as much as that.
    if (!limit.value || *limit.value == 0) return {normal("0 "), muted("no limit / not supported")};
    return {normal(views::format_grouped(*limit.value, 0))};
}

tessel_ui::Colour style_colour(FactStyle style, const tessel_ui::theme::Colours& colours) {
    return style == FactStyle::Muted ? colours.text_muted : colours.text;
}

// Paints one row. The space is allocated before the visibility test, so a row scrolled out of view
// still takes its 23 px and the rows below keep their places; only layout and painting are
// skipped.
void fact_row(tessel_ui::Ui& ui, const FactRow& row, float key_width, const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const tessel_ui::Response r = ui.allocate({width, row_height}, tessel_ui::Sense::Hover, row.key);
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    // Half a pixel up from the bottom edge, the 1 px stroke lies wholly inside the row: with the
    // bottom at 123 it covers 122 to 123.
    p.hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, tessel_ui::Stroke{1, colours.divider});
    // The text starts 12 px in but may be only key_width - 16 wide, so it stops at least 4 px
    // before the value. With a 196 px column that is 180 px of text, from 12 to 192.
    const auto key = tessel_ui::widgets::one_line(ui.fonts(), row.key, FontId::proportional(key_size),
                                                  colours.text_secondary, key_width - key_right_gap);
    p.galley({r.rect.min.x + key_left, centred_top(r.rect, key->size.y)}, *key, colours.text_secondary);
    tessel_ui::TextJob value;
    // Each segment carries its own colour into a single job, so the normal and muted parts are
    // laid out and cut as one line.
    for (const FactSegment& segment : row.segments)
        value.append(segment.text, 0, TextFormat::simple(FontId::monospace(value_size), style_colour(segment.style, colours)));
    value.wrap.max_rows = 1;
    // Allows the cut inside a word, which matters for URIs and ids that have no spaces to break
    // at.
    value.wrap.break_anywhere = true;
    // A 500 px row leaves 500 - 196 - 4 = 300 px for the value. The lower bound matters only in
    // rows under 8 px wide, where half the width is less than the 4 px gap.
    value.wrap.max_width = std::max(0.0f, width - key_width - value_right_gap);
    const auto galley = ui.fonts().layout(value);
    p.galley({r.rect.min.x + key_width, centred_top(r.rect, galley->size.y)}, *galley, colours.text);
}

void section(tessel_ui::Ui& ui, std::string_view title, std::optional<std::string_view> caption, bool rule_above,
             std::span<const FactRow> rows, const tessel_ui::theme::Colours& colours) {
    // section_header's last argument has the opposite sense of rule_above, hence the negation:
    // false there asks for the gap and rule.
    tessel_ui::widgets::section_header(ui, title, caption, !rule_above);
    fact_grid(ui, rows, colours);
}

}  // namespace

std::vector<FactSegment> absent_fact() { return {muted("-")}; }

std::vector<FactSegment> optional_fact(const std::optional<std::string>& text) {
    if (!text) return absent_fact();
    return {normal(*text)};
}

std::vector<FactRow> session_rows(const live::ConnSnapshot& conn) {
    const live::ServerFacts& facts = session_facts_of(conn);
    std::vector<FactRow> rows;
    // Both branches must have the same type; std::vector{normal(...)} deduces the vector of
    // segments that absent_fact() returns.
    rows.push_back({"SessionId", facts.session_id
                                     ? std::vector{normal(opc_core::nodeid::text::node_id_text(*facts.session_id))}
                                     : absent_fact()});
    rows.push_back({"SessionName", optional_fact(facts.session_name)});
    rows.push_back({"Timeout", facts.granted_session_timeout_ms
                                   ? std::vector{normal(views::interval_text(*facts.granted_session_timeout_ms)),
                                                 muted(" as the server granted it")}
                                   : absent_fact()});
    // Identity comes from the connection's login, not from the server's facts, so it has a value
    // even while the other session facts are absent.
    rows.push_back({"Identity", {normal(identity_text(conn.login))}});
    // The age is unsigned 64-bit and format_age is handed a signed one. Clamping before the cast
    // keeps a count of 2^63 or more from turning negative; it shows as 2^63 - 1 ms instead.
    constexpr auto oldest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    rows.push_back({"Active for", conn.connected_for_ms
                                      ? std::vector{normal(views::format_age(
                                            static_cast<std::int64_t>(std::min(*conn.connected_for_ms, oldest))))}
                                      : absent_fact()});
    return rows;
}

// The channel and token facts may be absent, while policy and mode are taken from the connection
// itself and are filled in every time.
std::vector<FactRow> channel_rows(const live::ConnSnapshot& conn) {
    const live::ServerFacts& facts = session_facts_of(conn);
    std::vector<FactRow> rows;
    rows.push_back({"SecureChannelId", number_fact(facts.channel_id)});
    std::vector<FactSegment> token = number_fact(facts.token_id);
    // The note follows only a real token id; without this test an absent one would read "- renewed
    // at 75 % of its lifetime".
    if (facts.token_id) token.push_back(muted(" renewed at 75 % of its lifetime"));
    rows.push_back({"TokenId", std::move(token)});
    rows.push_back({"Token lifetime",
                    facts.token_lifetime_ms ? std::vector{normal(views::format_ms(*facts.token_lifetime_ms))} : absent_fact()});
    rows.push_back({"Policy", {normal("SecurityPolicy#" + conn.policy)}});
    rows.push_back({"Mode", {normal(std::string(store::mode_text(conn.mode)))}});
    return rows;
}

std::vector<FactRow> build_info_rows(const server::ServerNodesFacts& facts) {
    return {
        {"ProductName", optional_fact(facts.product_name)},
        {"ManufacturerName", optional_fact(facts.manufacturer_name)},
        {"ProductUri", optional_fact(facts.product_uri)},
        {"SoftwareVersion", software_version(facts)},
        {"ApplicationUri", optional_fact(facts.server_uri)},
    };
}

std::vector<FactRow> limit_rows(const server::ServerNodesFacts& facts) {
    std::vector<FactRow> rows;
    // The row's key is a string_view of limit.name, not a copy, so the rows must not be used after
    // the storage behind that name is gone. limit_facts uses them up within one call.
    for (const server::OperationLimit& limit : facts.operation_limits) rows.push_back({limit.name, limit_value(limit)});
    rows.push_back({"MinSupportedSampleRate",
                    facts.min_sample_rate
                        ? std::vector{normal(opc_core::codec::text::format_double(*facts.min_sample_rate) + " ms")}
                        : absent_fact()});
    return rows;
}

void fact_grid(tessel_ui::Ui& ui, std::span<const FactRow> rows, const tessel_ui::theme::Colours& colours) {
    // Worked out once for the whole grid so that the values line up: 300 px gives a key column of
    // 150, 700 px gives 196.
    const float key_width = std::min(ui.available_width() * key_share, key_widest);
    // The rows' rules meet: no spacing between them, whatever the caller's.
    const ImVec2 spacing = ui.spacing();
    ui.set_spacing({spacing.x, 0});
    for (const FactRow& row : rows) fact_row(ui, row, key_width, colours);
    ui.set_spacing(spacing);
    ui.add_space(space_after_grid);
}

void session_facts(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours) {
    // The temporary vector of rows lives until section() returns, which is long enough for the
    // span that views it.
    section(ui, "Session", std::nullopt, false, session_rows(conn), colours);
}

void channel_facts(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours) {
    section(ui, "Secure channel", std::nullopt, false, channel_rows(conn), colours);
}

void build_info_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours) {
    section(ui, "BuildInfo", "i=2260", true, build_info_rows(facts), colours);
}

void limit_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours) {
    section(ui, "OperationLimits", "i=11704 · the client splits requests to fit", true, limit_rows(facts), colours);
}

}  // namespace opc_ui::server
