// The trace list, the write editor, the node panes and the method call view in both themes,
// rendered under Xvfb into PNGs for a person to look at; it is no test. Scenes: a short session in
// the trace list with a failed write selected, a Double's write box with a value outside its EURange
// beside a refused write, a pump's references with one selected, a method whose owner is still being
// looked for, a setpoint's attributes pane with its value, encoding and access, a backwash called
// with its answer, one typed wrong after the server refused it; the question before deleting a
// connection, an acknowledge on a live plant with the name half typed, and the alarms view of a
// plant with four retained conditions, the unacknowledged tank inspected; and the dialogs' small
// widgets (a field label, a path field with its error, notices, choice rows, the NodeId list); the
// form dialogs (site, subscription, add items, go to); the node page of a setpoint and of a method,
// and the connection page while connecting and refused; a setpoint write on a live plant with its
// name half typed and the same write done and read back, and a backwash call with its inputs; the
// trust dialog on a certificate, on one with a failed check, and with its outcome lines; the history
// view of a read with a gap band and two Bad values; the server page of a degraded server with a skewed
// clock and its information panel, and the same page in a narrow tab with its diagnostics off; the certificates section with its groups; the bench simulator's panel with two faults on, a
// Bad, an Uncertain and writable variables; the decoder view with the PublishResponse sample and
// with the truncated chunk; the connection dialog's five sections, its frame while a test waits and
// after one succeeded, and the certificate export asking before replacing and without a certificate;
// a recording the app did not close, on its chart and on its trace list; a watch-list page opened on a
// plant with two items that do not resolve, and one of a file that does not parse.
#include "alarms_view_fixture.hpp"
#include "call_view_fixture.hpp"
#include "dialog_forms_look.hpp"
#include "server_page_look.hpp"
#include "trace_messages.hpp"
#include "certificates_look_scene.hpp"
#include "decoder_look_scene.hpp"
#include "conn_dialog_look_scene.hpp"
#include "conn_sections_look_scene.hpp"
#include "recording_look_scene.hpp"
#include "transfer_look_scene.hpp"
#include "trust_look_scene.hpp"
#include "watch_list_look_scene.hpp"

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/alarms/page.hpp>
#include <opc_ui/call/view.hpp>
#include <opc_ui/dialogs/host.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/history/view.hpp>
#include <opc_ui/node_page/page.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/simulator/page.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include <cmath>
#include <memory>

namespace {

using namespace ua_messages;
using namespace trace_messages;
namespace view = opc_ui::trace;

// The picture names, one for each value of Scene and in the same order: LookApp compares the scene
// number it is given with the enumerators, so a name out of step would label the wrong picture. A
// new scene goes into both lists at the same position, and the end is the place that moves no
// other number.
const std::vector<std::string> scene_names{"trace", "write", "references", "method", "attributes", "call", "call-refused",
                                            "confirm", "acknowledge", "alarms", "dialog-widgets", "site", "subscription",
                                            "add-items", "go-to", "node-page-variable", "node-page-method",
                                            "connection-connecting", "connection-rejected", "write-dialog",
                                            "write-dialog-done", "call-dialog", "certificate", "trust-decision",
                                            "trust-outcome", "history", "server-page", "certificates", "bench",
                                            "decoder-sample", "decoder-truncated", "conn-general", "conn-endpoint",
                                            "conn-identity", "conn-safety", "conn-advanced", "recording-chart",
                                            "recording-trace", "watch-list", "watch-list-invalid",
                                            "conn-dialog-testing", "conn-dialog-tested", "cert-export",
                                            "cert-export-no-certificate", "transfer-export", "transfer-import",
                                            "server-page-narrow"};

// Besides naming the scenes, the order carries meaning. The form dialogs, the trust scenes, the
// connection sections and the connection dialog looks each stand in one unbroken run, and code
// below subtracts the first of a run to get an enum value of the scene's helper. A scene put
// inside a run, or a run reordered, changes what is drawn without a compile error.
enum Scene { trace_scene, write_scene, references_scene, method_scene, attributes_scene, call_scene, call_refused_scene,
             confirm_scene, acknowledge_scene, alarms_scene, dialog_widgets_scene, site_scene, subscription_scene,
             add_items_scene, go_to_scene, node_page_variable_scene, node_page_method_scene, connection_connecting_scene,
             connection_rejected_scene, write_dialog_scene, write_dialog_done_scene, call_dialog_scene,
             certificate_scene, trust_decision_scene, trust_outcome_scene, history_scene, server_page_scene,
             certificates_scene, bench_scene, decoder_sample_scene, decoder_truncated_scene, conn_general_scene,
             conn_endpoint_scene, conn_identity_scene, conn_safety_scene, conn_advanced_scene, recording_chart_scene,
             recording_trace_scene, watch_list_scene, watch_list_invalid_scene, conn_testing_scene, conn_tested_scene,
             cert_export_scene, cert_export_empty_scene, transfer_export_scene, transfer_import_scene,
             server_page_narrow_scene };

// A range test, so the five section scenes have to stay neighbours, with the general one first and
// the advanced one last.
bool conn_sections_scene(int scene) { return scene >= conn_general_scene && scene <= conn_advanced_scene; }
// Covers four scenes: the two looks of the dialog frame (testing and tested) and the two of the
// certificate export.
bool conn_dialog_scene(int scene) { return scene >= conn_testing_scene && scene <= cert_export_empty_scene; }

// Names its three scenes one by one, yet reset still subtracts certificate_scene from them, so
// they have to stay in a row as well.
bool trust_scene(int scene) {
    return scene == certificate_scene || scene == trust_decision_scene || scene == trust_outcome_scene;
}

// The small dialog widgets drawn straight onto the page, without a dialog around them. The texts
// are members because the widgets work on them by reference over many frames; LookApp::reset does
// not restore them between scenes.
struct DialogWidgetsScene {
    std::string path = "/home/me/certs/plc";
    std::string node_ids = "ns=2;s=Storage.T301.Level\nns=2;i=6021";
    std::vector<std::string> policies{"None", "Basic256Sha256", "Aes256_Sha256_RsaPss"};
    std::optional<std::size_t> clicked;

    void draw(tessel_ui::Ui& ui) {
        namespace w = opc_ui::dialogs::ui;
        const tessel_ui::theme::Colours& c = ui.colours();
        ui.child(tessel_ui::Rect({40, 40}, {500, 780}), [&](tessel_ui::Ui& col) {
            col.set_spacing({8, 12});
            w::line_text(col, "Certificate file", tessel_ui::theme::medium(12), c.text_secondary);
            w::path_field(col, path, "/path/to/certificate.der", "`plc` is a folder, not a file.");
            w::notice_box(col, "The server's certificate expires in 3 days.", c.warn, "\xee\x86\x93", 0.12f);
            w::notice_box(col, "BadSecurityChecksFailed: the server refused the client certificate.", c.bad,
                          "\xee\x81\xb7", 0.1f);
            // The spacing goes to zero for the choice rows, so that no gap opens between one row
            // and the next. It stays zero afterwards, which is why the space before the NodeId
            // list is added by hand.
            col.set_spacing({0, 0});
            w::choice_list(col, policies, 1, clicked);
            col.add_space(12);
            w::node_list_editor(col, node_ids, c.text);
        });
    }
};

// Builds one row of the references pane. The node class comes as a plain number and is cast
// without a check, so the caller has to pass a value of the engine's own enum: the rows below use
// 2 for Speed and Running and 3 for Start and Stop. Fields not named here keep their defaults.
opc_engine::engine::shared::ReferenceRow reference(std::string type, bool forward, opc_core::NodeId target,
                                                   std::string name, std::uint8_t node_class) {
    opc_engine::engine::shared::ReferenceRow r;
    r.reference_type = std::move(type);
    r.is_forward = forward;
    r.node = std::move(target);
    r.display_name.text = std::move(name);
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    return r;
}

// The references of one pump, in the order the pane gets them. Two rows are inverse (false): the
// folder that organizes the pump and the Server object that it notifies through. The order matters
// to reset, which selects a row by its index.
opc_ui::nodes::ReferencesList pump_references() {
    using opc_core::NodeId;
    return {{
        reference("Organizes", false, NodeId{2, std::string("Intake")}, "Intake", 1),
        reference("HasTypeDefinition", true, NodeId{2, std::uint32_t{1002}}, "PumpType", 4),
        reference("HasComponent", true, NodeId{2, std::string("Intake.P101.Speed")}, "Speed", 2),
        reference("HasComponent", true, NodeId{2, std::string("Intake.P101.Running")}, "Running", 2),
        reference("HasComponent", true, NodeId{2, std::string("Intake.P101.Start")}, "Start", 3),
        reference("HasComponent", true, NodeId{2, std::string("Intake.P101.Stop")}, "Stop", 3),
        reference("HasNotifier", false, NodeId{0, std::uint32_t{2253}}, "Server", 1),
    }};
}

// A Double variable as the node views get it after a read. The texts are written out by hand and
// not derived from the fields, so a changed value has to be changed in both places. The
// attributes, method and references scenes use it as it is or renamed, and the variable's node
// page takes it with another access level.
opc_ui::nodes::NodeSummary setpoint_node() {
    using opc_ui::nodes::TextStyle;
    opc_ui::nodes::NodeSummary node;
    node.node_id = {2, std::string("Dosing.Setpoint")};
    node.name = "Setpoint";
    node.node_class = opc_ui::nodes::EngineClass::Variable;
    // Matches the number of rows below. The last number of each row is the attribute's id in OPC
    // UA: 2 NodeClass, 4 DisplayName, 13 Value, 17 AccessLevel.
    node.attribute_count = 4;
    node.read_ms = 3.5;
    node.rows = {{"NodeClass", {{"Variable", TextStyle::Literal}}, "Int32", std::nullopt, 2},
                 {"DisplayName", {{"\"Setpoint\"", TextStyle::Text}}, "LocalizedText", std::nullopt, 4},
                 {"Value", {{"1.5", TextStyle::Number}}, "Double", std::nullopt, 13},
                 {"AccessLevel", {{"3", TextStyle::Number}, {" CurrentRead, CurrentWrite", TextStyle::Muted}}, "Byte",
                  std::nullopt, 17}};
    // The access levels are bit masks: 0x03 is bit 0, CurrentRead, plus bit 1, CurrentWrite, the
    // same two that the AccessLevel row spells out.
    node.access_known = true;
    node.access_level = 0x03;
    node.user_access_level = 0x03;
    node.data_type = "Double";
    return node;
}

// The badge that the write and the call dialogs are drawn with. The acknowledge prompt has its own
// copy of the initials and the colour in LookApp::reset, so a change here has to be repeated
// there.
const opc_ui::dialogs::ConnectionBadge line3{.color = 0xff5ac8f0, .initials = "L3", .name = "Line 3 PLC",
                                             .endpoint = "opc.tcp://10.20.3.7:4840"};

// A setpoint write on a live plant waiting for its name (half typed), or done and read back.
opc_ui::operations::WriteDialogState setpoint_dialog(bool done) {
    namespace operations = opc_ui::operations;
    operations::WriteDialogState d;
    d.connection = "plc";
    d.node = opc_core::NodeId{2, std::string("Dosing.Setpoint")};
    d.connection_name = "Line 3 PLC";
    // The finished write has no guard left, while the waiting one is held by the live plant guard,
    // which is what asks for the name.
    d.guard = done ? opc_ui::live::Guard::None : opc_ui::live::Guard::LivePlant;
    d.confirm_first = true;
    d.node_display_name = "Setpoint";
    d.node_label = "Dosing › Setpoint";
    d.node_id_text = "ns=2;s=Dosing.Setpoint";
    d.node_id_uri_text = "nsu=urn:plant;s=Dosing.Setpoint";
    d.unit = "mg/L";
    d.current_value_text = "1.5";
    d.input = "7.25";
    // The preparation is the real one, not a made-up result, so the picture follows the rules of
    // prepare_write. It reads d.input, which therefore has to be set before. The typed 7.25 lies
    // above the range of 0 to 5.
    d.prepared = opc_ui::value_entry::prepare_write(
        {opc_core::BuiltinType::Double, false, d.input, "", opc_ui::value_entry::EngineeringRange{0, 5}, "mg/L"});
    d.value = d.prepared->value;
    // The first four letters of Setpoint, so the name does not match yet.
    d.typed_name.typed = "Setp";
    // The waiting dialog stops here and keeps the default phase and no result lines.
    if (!done) return d;
    d.phase = operations::WritePhase::Finished;
    // The answer as the dialog shows it, one list of styled pieces for each line. The read-back
    // text repeats d.input and d.unit by hand: 7.25 and mg/L.
    d.result_lines = {{{{operations::SpanStyle::Plain, "WriteResponse "}, {operations::SpanStyle::Value, "Good"}, {operations::SpanStyle::Plain, " "},
                        {operations::SpanStyle::Code, "0x00000000"}, {operations::SpanStyle::Plain, " · 14 ms"}},
                       operations::LineTone::Success},
                      {{{operations::SpanStyle::Plain, "Read back "}, {operations::SpanStyle::Value, "7.25 mg/L"},
                        {operations::SpanStyle::Plain, " · "}, {operations::SpanStyle::Verdict, "matches"}},
                       operations::LineTone::Success}};
    return d;
}

opc_ui::operations::CallDialogState backwash_dialog() {
    // A call of the same method as the call scenes, but waiting in its dialog. input_lines holds
    // the texts to show and inputs the typed values to send; they belong together by position, so
    // DurationS pairs with 300 and Rinse with true. The std::uint32_t is spelled out because a
    // plain 300 is a signed int and would not be the UInt32 that the line names.
    return {.open = true,
            .connection = "plc",
            .method = opc_core::NodeId{2, std::string("Filtration.F201.StartBackwash")},
            .object = opc_core::NodeId{2, std::string("Filtration.F201")},
            .object_name = "F201",
            .method_name = "StartBackwash",
            .connection_name = "Line 3 PLC",
            .live_plant = true,
            .input_lines = {{"DurationS", "300", "UInt32"}, {"Rinse", "true", "Boolean"}},
            .inputs = {opc_core::Value{opc_core::Variant{std::uint32_t{300}}}, opc_core::Value{opc_core::Variant{true}}}};
}

// A backwash the server started (the call scene), or refused with the duration typed since then wrong.
void fill_call(opc_ui::operations::OperationState& ops, bool refused) {
    // The key comes from the same reference that draw hands to the call view. With another one the
    // view would look up a different entry and find neither the facts nor the form stored here.
    const auto key = call_fixture::key_of(call_fixture::backwash_ref());
    ops.method_facts[key] = call_fixture::backwash();
    opc_ui::operations::CallForm& form = ops.call_forms[key];
    form.input_texts = {refused ? "90 s" : "300", "true"};
    // The first list holds one status for each input, in the order of input_texts. In the refused
    // call the duration's status is Bad and the one for the rinse flag is 0, the call's own status
    // is Bad too, and there is no output. The accepted call has status 0 throughout and returns
    // one UInt32, 7.
    form.outcome = refused ? opc_ui::operations::CallOutcome{{{0x803C'0000}, {0}}, {}, std::nullopt, opc_core::StatusCode{0x80AB'0000}, 4}
                           : opc_ui::operations::CallOutcome{{{0}, {0}}, {opc_core::Value{opc_core::Variant{std::uint32_t{7}}}},
                                                      std::nullopt, opc_core::StatusCode{0}, 12};
}

// Five messages with the handles 1 to 4. Read 1 has its request and its answer; publish 2 and read
// 4 are still waiting for one, and write 3 is present as an answer alone. That write failed inside
// its Results list while its header says 0, so the list has to look at the single results to show
// it as failed. The flag after each message is true for the answers.
void fill_session(view::TraceStore& store) {
    const auto read = [](std::uint32_t handle) { return msg(request("ReadRequest", handle, {{"NodesToRead", list({})}})); };
    view::add_message(store, message_with("ReadRequest", read(1), false, 1));
    view::add_message(store, message_with("ReadResponse", msg(response("ReadResponse", 1, 0, {{"Results", list({})}})), true, 1));
    view::add_message(store, message_with("PublishRequest", msg(request("PublishRequest", 2, {})), false, 2));
    view::add_message(store, message_with("WriteResponse",
                                          msg(response("WriteResponse", 3, 0, {{"Results", list({status(0x8034'0000)})}})),
                                          true, 3));
    view::add_message(store, message_with("ReadRequest", read(4), false, 4));
}

// Holds the state of all the scenes. reset prepares the members for one scene and draw then shows
// that scene from them, so every scene needs its part in both. Larger scenes keep their state in
// helpers of their own, which are reset and drawn through the same two methods.
class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    // The size is the one main gives to run_look.
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok) : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 820}) {}

private:
    void reset(int scene) override {
        // Cleared for every scene, ahead of the early returns. Members not cleared here, such as
        // conn_, node_ and snapshot_, hold what an earlier scene left in them, so a new scene has
        // to set all that it draws.
        store_ = {};
        actions_.clear();
        ops_ = {};
        forms_.reset();
        // Both prompts are rebuilt whatever the scene is, which costs little and spares them
        // branches of their own.
        confirm_ = {"Delete Line 3 PLC?",
                    "The connection and its saved password are removed from this computer. The server and its "
                    "certificates are not touched.",
                    "Delete connection", opc_ui::action::DeleteConnection{"plc"}};
        // The name to type is the display name LevelHigh; Level is its first part, so the prompt
        // is shown half filled in.
        acknowledge_ = {.request = {.conn = "plc",
                                    .subject = "Tank T-301",
                                    .condition = opc_core::NodeId{2, std::string("Storage.T301.LevelHigh")},
                                    .event_id = {0xe1, 0x07, 0x42, 0x0a, 0x9c},
                                    .comment = "level gauge checked on site",
                                    .method = opc_ui::action::AlarmRequest::Method::Acknowledge,
                                    .display_name = "LevelHigh",
                                    .message = "Level above 90 % for 30 s"},
                        .connection_name = "Line 3 PLC",
                        .initials = "L3",
                        .color = 0xff5ac8f0,
                        .typed = "Level"};
        // Each of these branches returns the result of a void call, which ends reset there. The
        // cast turns the scene into the section by its distance from the first one:
        // conn_safety_scene is three places after conn_general_scene and gives Section 3.
        if (conn_sections_scene(scene))
            return conn_sections_.reset(opc_ui::connection_dialog::Section(scene - conn_general_scene));
        if (scene == watch_list_scene || scene == watch_list_invalid_scene)
            return watch_list_.reset(scene == watch_list_invalid_scene);
        if (scene == transfer_export_scene || scene == transfer_import_scene)
            return transfer_.reset(scene == transfer_import_scene);
        // The same subtraction with the dialog's first scene: cert_export_scene gives Look 2.
        if (conn_dialog_scene(scene))
            return conn_dialog_.reset(static_cast<opc_ui_test::ConnDialogLookScene::Look>(scene - conn_testing_scene));
        if (trust_scene(scene))
            return trust_.reset(static_cast<opc_ui_test::TrustLookScene::Look>(scene - certificate_scene));
        // From here on both operation dialogs are filled, whether the scene shows them or not. For
        // any scene but the finished write the dialog is the waiting one.
        write_dialog_ = setpoint_dialog(scene == write_dialog_done_scene);
        call_dialog_ = backwash_dialog();
        // Starts the pages afresh before one of the calls below fills in the page of the scene.
        pages_ = {};
        if (scene == node_page_variable_scene) {
            opc_ui::nodes::NodeSummary node = setpoint_node();
            // 0x05 is bit 0, CurrentRead, plus bit 2, HistoryRead. It replaces the 0x03 of
            // setpoint_node, so bit 1 is not carried over.
            node.access_level = 0x05;  // history-readable too
            return pages_.node_page(std::move(node));
        }
        if (scene == node_page_method_scene) return pages_.method_page();
        if (scene == connection_connecting_scene) return pages_.connection_page(opc_ui::live::StateTone::Connecting, "Connecting");
        if (scene == connection_rejected_scene) return pages_.connection_page(opc_ui::live::StateTone::Rejected, "Rejected");
        if (scene == call_scene || scene == call_refused_scene) return fill_call(ops_, scene == call_refused_scene);
        if (scene == alarms_scene) return fill_alarms();
        if (scene == history_scene) return fill_history();
        if (scene == server_page_scene) return pages_.server_page();
        if (scene == server_page_narrow_scene) return pages_.server_page_narrow();
        if (scene == bench_scene) return fill_bench();
        if (scene == decoder_sample_scene || scene == decoder_truncated_scene)
            return decoder_.reset(scene == decoder_truncated_scene);
        if (scene == recording_chart_scene || scene == recording_trace_scene)
            return recording_.reset(scene == recording_chart_scene ? opc_ui::recordings::RecordingTab::Chart
                                                                   : opc_ui::recordings::RecordingTab::Trace);
        if (scene == trace_scene) {
            fill_session(store_);
            // 3 is the failed WriteResponse, the fourth message added and also the one with handle
            // 3. The state is looked up with std::nullopt, the same key draw passes to show; with
            // another one the selection would not appear.
            view::view_state(store_, std::nullopt).selected = 3;
            return;
        }
        // What follows is for the write, references, method and attributes scenes. Scenes without
        // a branch above, such as the prompts and the form dialogs, run through it as well; of
        // these the call dialog is also given the ops_ filled here.
        conn_.id = "plc";
        // A namespace index is a position in this list, so the nodes with ns=2 belong to
        // urn:plant, the URI that the write dialog also spells out.
        conn_.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        snapshot_.connections = {conn_};
        node_ = setpoint_node();
        reading_ = {};
        reading_.server_ms = 1'767'000'000'000;
        // The source timestamp is 2.4 seconds ahead of the server's, so the two can be told apart
        // in the picture.
        reading_.source_ms = reading_.server_ms + 2'400;
        node_state_ = {};
        // The third row of pump_references, counted from zero: the Speed variable.
        node_state_.selected_reference = 2;
        // Without references the method's owner cannot be known yet, which gives the pane that is
        // still looking for it. Both sides name ReferencesState because the conditional operator
        // needs one common type.
        references_ = scene == method_scene ? opc_ui::nodes::ReferencesState{opc_ui::nodes::ReferencesNotYet{}}
                                            : opc_ui::nodes::ReferencesState{pump_references()};
        // Zero leaves the attributes scene on the pane that is shown first.
        node_state_.pane = scene == references_scene ? opc_ui::node_page::references_pane_shown
                           : scene == method_scene   ? opc_ui::node_page::method_pane_shown
                                                     : 0;
        // The pane is chosen through node_state_, so the rename is enough here; the id, the class
        // and the rows stay those of the setpoint.
        if (scene == method_scene) node_.name = "StartBackwash";
        conn_.name = "Line 3 PLC";
        record_.node = opc_core::NodeId{2, std::string("Dosing.Setpoint")};
        record_.value = opc_core::Value{opc_core::Variant{1.5}};
        record_.display_name = "Setpoint";
        record_.unit = "mg/L";
        record_.widget_number = 7;
        using Facts = opc_ui::operations::WriteTargetFacts;
        // The facts and the editor are stored under the connection id and the node, so conn_.id
        // and record_.node have to be set before these lines and must be those of the objects draw
        // passes to write_editor. NodeId 11 in namespace 0 is Double and a rank of -1 means a
        // scalar.
        ops_.write_targets[{conn_.id, record_.node}] =
            Facts{Facts::Complete{{opc_core::NodeId{0, std::uint32_t{11}}, -1, 3, 3}, opc_ui::value_entry::EngineeringRange{0, 5}}};
        // The text already typed into the box, 7.25, is beyond the upper limit of 5 set just
        // above.
        ops_.write_editors[{conn_.id, record_.node}] = {"7.25", "", true};
    }
    // Picks the view for the scene from the state reset has left. The last branch has no test of
    // its own: it serves the references, method and attributes scenes, which differ by node_state_
    // and references_. A new scene without a branch here would therefore show the node panes
    // instead of failing.
    void draw(tessel_ui::Ui& ui, int scene, int frame) override {
        if (conn_dialog_scene(scene)) conn_dialog_.draw(ui);
        else if (scene == transfer_export_scene || scene == transfer_import_scene) transfer_.draw(ui);
        else if (trust_scene(scene)) trust_.draw(ui.ctx());
        else if (scene == certificates_scene) certificates_.draw(ui);
        else if (scene == decoder_sample_scene || scene == decoder_truncated_scene) decoder_.draw(ui, frame);
        else if (conn_sections_scene(scene)) conn_sections_.draw(ui);
        else if (scene == recording_chart_scene || scene == recording_trace_scene) recording_.draw(ui);
        else if (scene == watch_list_scene || scene == watch_list_invalid_scene) watch_list_.draw(ui);
        else if (scene >= site_scene && scene <= go_to_scene) forms_.draw(ui, opc_ui_look::FormDialogs::Kind(scene - site_scene));
        else if (scene == node_page_variable_scene || scene == node_page_method_scene) pages_.draw_node_page(ui);
        else if (scene == connection_connecting_scene || scene == connection_rejected_scene) pages_.draw_connection_page(ui);
        else if (scene == server_page_scene) pages_.draw_server_page(ui);
        else if (scene == server_page_narrow_scene) pages_.draw_server_page_narrow(ui);
        else if (scene == dialog_widgets_scene) dialog_widgets_.draw(ui);
        else if (scene == confirm_scene) opc_ui::dialogs::show_confirm_prompt(confirm_, ui.ctx(), actions_);
        else if (scene == acknowledge_scene) opc_ui::alarms::show_condition_prompt(acknowledge_, ui.ctx(), actions_);
        else if (scene == write_dialog_scene || scene == write_dialog_done_scene)
            opc_ui::value_entry::show_write_dialog(write_dialog_, line3, ui.ctx());
        else if (scene == call_dialog_scene) opc_ui::call::show_call_dialog(call_dialog_, ops_, line3, ui.ctx());
        else if (scene == trace_scene) view::show(ui, actions_, "look", store_, std::nullopt);
        else if (scene == alarms_scene) opc_ui::alarms::show(ui, snapshot_, actions_, "plc");
        else if (scene == bench_scene) opc_ui::simulator::simulator_panel(ui, {&snapshot_, &actions_, "op-quartz"}, "uasim");
        else if (scene == history_scene)
            opc_ui::history::show_at(ui, opc_ui::proto::Notation::Index, histories_, conn_, 1'767'261'600'000);
        else if (scene == write_scene) opc_ui::value_entry::write_editor(ui, ops_, conn_, record_);
        else if (scene == call_scene || scene == call_refused_scene)
            opc_ui::call::show(ui, ops_, call_fixture::backwash_ref(), call_fixture::plant_conn());
        else
            opc_ui::node_page::node_panes(ui, actions_,
                              {{&conn_, &node_, {&record_, &reading_}, "ns=2;s=Dosing.Setpoint", opc_ui::proto::Notation::Index},
                               &snapshot_,
                               &references_},
                              ops_, node_state_, [](tessel_ui::Ui&, const opc_ui::call::MethodTarget&) {});
    }

    void fill_alarms() {
        // Built as a local first, because the connection holds it as a pointer to const: each
        // field has to be set before the move into make_shared. After that conn_ is completed and
        // put into the snapshot last.
        opc_ui::live::AlarmsSnapshot alarms;
        alarms.conditions = {alarms_fixture::tank(), alarms_fixture::station(), alarms_fixture::pump(),
                             alarms_fixture::quiet_server()};
        alarms.subscription = alarms_fixture::subscription();
        alarms.subscription->refresh = 3;
        alarms.subscription->refresh_count = 4;
        alarms.events = {alarms_fixture::event("Tank T-301", 850, 0, "Tank T-301 level high", "Active · Unacked")};
        alarms.events_received = 1;
        conn_ = {};
        conn_.id = "plc";
        conn_.is_connected = true;
        conn_.alarms = std::make_shared<const opc_ui::live::AlarmsSnapshot>(std::move(alarms));
        snapshot_.connections = {conn_};
    }

    // The bench with the sensor failure and frozen timestamps on, after two restarts.
    void fill_bench() {
        using opc_ui::live::BenchSignal;
        opc_ui::live::BenchSnapshot bench;
        bench.endpoint_url = "opc.tcp://127.0.0.1:4841/halvex";
        bench.faults = 0b11;
        bench.server_starts = 2;
        // The top two bits of a status give its severity: 0x808D0000 is Bad, 0x40000000 Uncertain
        // and 0 Good. The flag before the last text marks the writable variables, here the
        // setpoint and the long-named one.
        bench.signals = std::make_shared<const std::vector<BenchSignal>>(std::vector<BenchSignal>{
            {"", "Filtration", "ns=2;s=Filtration.F201.Turbidity", "Double", "NTU", "0.12", "sine 0.12 \u00b10.02 / 30 s", 0x808D0000, false, "Turbidity"},
            {"", "Storage", "ns=2;s=Storage.T301.Level", "Double", "m", "3.41", "sine 3.2 \u00b10.8 / 120 s", 0x40000000, false, "Level"},
            {"", "Dosing", "ns=2;s=Dosing.Setpoint", "Double", "mg/L", "1.50", "static", 0, true, "Setpoint"},
            {"", "Pumps", "ns=2;s=Pumps.P101.Running", "Boolean", "", "true", "Start and Stop", 0, false, "Running"},
            {"", "", "ns=2;s=Long", "UInt32", "", "123456789012345678", "static", 0, true, "a rather long variable name that fills the column"},
        });
        // Starts from an empty snapshot, so no connection of an earlier scene stands beside the
        // bench.
        snapshot_ = {};
        snapshot_.bench = std::move(bench);
    }

    // A tank level a minute apart over one morning with a stretch the server stored nothing for and
    // two Bad values, a point selected.
    void fill_history() {
        namespace h = opc_ui::history;
        conn_ = {};
        conn_.id = "plc";
        conn_.is_connected = true;
        // The forms are cleared first, so history_form gives a fresh one for the connection. It is
        // used through a reference: what is written to form below lands in histories_, where draw
        // finds it by way of conn_.
        histories_.clear();
        opc_ui::history::HistoryForm& form = opc_ui::history::history_form(histories_, "plc");
        form.node = "ns=2;s=Storage.T301.Level";
        form.set_up = true;
        constexpr std::int64_t start = 1'767'254'400'000;  // 2026-01-01 08:00 UTC
        h::HistoryResult r;
        r.node = opc_core::NodeId{2, std::string("Storage.T301.Level")};
        r.node_text = form.node;
        r.details = opc_engine::engine::RawDetails{{opc_core::codec::text::ticks_of_unix_ms(start)},
                                                   {opc_core::codec::text::ticks_of_unix_ms(start + 2 * 3'600'000)}, 1000, true};
        // One point a minute from 08:00 to 09:59. The value swings around 3.2 by 0.8, and i % 3
        // adds a small ripple of up to 0.1, so it stays between 2.4 and 4.1.
        for (int i = 0; i < 120; ++i) {
            // Leaves out 18 minutes: the last point before the gap is at 08:49 and the next at
            // 09:08, which makes 102 points in all.
            if (i >= 50 && i < 68) continue;
            h::HistoryPoint p;
            p.time_ms = start + i * 60'000LL;
            p.numeric = true;
            p.value = 3.2 + 0.8 * std::sin(i / 14.0) + 0.05 * (i % 3);
            // The two Bad values are at 09:30 and 09:31. The status at 08:30 has a low bit set but
            // zero severity bits, so that point is still Good.
            p.status = i == 90 || i == 91 ? 0x809B0000 : i == 30 ? 0x00000002 : 0;
            r.points.push_back(p);
        }
        // The order counts: the shape is worked out from the finished points, and the table lines
        // and the decimals from the shape.
        r.shape = h::history_shape(r.points, std::nullopt);
        r.lines = h::table_lines(r.points, r.shape);
        r.decimals = h::shape_decimals(r.shape);
        r.status = h::Done{};
        r.pages = 1;
        r.elapsed_ms = 84;
        form.result = std::move(r);
        // The index counts stored points, not minutes. Up to the gap the two agree, so 30 is the
        // point at 08:30; the Bad one at 09:30 would be index 72, because 18 points are left out
        // before it.
        form.selection = opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Point, 30};
    }

    opc_ui::history::HistoryForms histories_;
    view::TraceStore store_;
    server_page_look::Pages pages_;
    DialogWidgetsScene dialog_widgets_;
    opc_ui_look::FormDialogs forms_;
    opc_ui_test::TrustLookScene trust_;
    opc_ui_test::CertificatesLookScene certificates_;
    opc_ui_test::DecoderLookScene decoder_;
    opc_ui_test::ConnSectionsLookScene conn_sections_;
    opc_ui_test::RecordingLookScene recording_;
    opc_ui_test::WatchListLookScene watch_list_;
    opc_ui_test::ConnDialogLookScene conn_dialog_;
    opc_ui_test::TransferLookScene transfer_;
    // Collects what the views ask for. Nothing here carries the actions out, so a prompt can be
    // drawn without its connection being deleted.
    std::vector<opc_ui::action::UiAction> actions_;
    opc_ui::operations::OperationState ops_;
    opc_ui::live::ConnSnapshot conn_;
    opc_ui::views::ValueRecord record_;
    opc_ui::live::Snapshot snapshot_;
    opc_ui::nodes::NodeSummary node_;
    opc_ui::nodes::ReferencesState references_;
    opc_ui::views::ValueReading reading_;
    opc_ui::node_page::NodeViewState node_state_;
    // A filler, there because the member needs some value from the start; reset writes the real
    // question ahead of its first return.
    opc_ui::dialogs::Confirmation confirm_{"", "", "", opc_ui::action::CloseAllViews{}};
    opc_ui::dialogs::AlarmConfirmation acknowledge_;
    opc_ui::operations::WriteDialogState write_dialog_;
    opc_ui::operations::CallDialogState call_dialog_;
};

}  // namespace

int main(int argc, char** argv) {
    // The app is made inside the callback because it needs the context, which run_look supplies.
    // ok is passed on by reference, so the base class works on the caller's flag and not on a
    // copy.
    return tessel_ui::look::run_look(argc, argv, "opc-ui views look", 1400, 820, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
