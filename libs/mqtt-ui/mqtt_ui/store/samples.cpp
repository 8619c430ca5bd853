/*
 * Builds three complete profiles in memory, without reading a file or opening a connection. Each
 * builder starts from a shared base that fills in the labels and a few protocol limits, then sets
 * what differs: address, session, identity, TLS and subscriptions. Subscription flags that the
 * small helper does not take are set afterwards by position in the list.
 */
#include <mqtt_ui/store/samples.hpp>

namespace mqtt_ui::store {
namespace {

// Each host name is used twice in its profile, in the URL and in the TLS settings, so one constant
// keeps the two equal.
constexpr const char* cold_host = "broker.cold-storage.example.com";
constexpr const char* wtp_host = "telemetry.wtp.example.com";

// Takes only the fields that the samples vary; nl, rap and rh keep the defaults of Sub until a
// builder changes them.
Sub sub(std::uint32_t id, std::string filter, std::uint8_t qos, std::string note) {
    Sub s;
    s.id = id;
    s.filter = std::move(filter);
    s.qos = qos;
    s.note = std::move(note);
    return s;
}

// The limits set here hold for all three samples: packets of up to 1048576 bytes (1 MiB) and ten
// topic aliases. What is not set, such as safety, keeps the default of Profile unless the builder
// assigns it.
Profile common(std::string id, std::string name, std::string initials, std::string color, std::string site) {
    Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.initials = std::move(initials);
    p.color = std::move(color);
    p.site = std::move(site);
    p.maximum_packet_size = 1048576;
    p.topic_alias_maximum = 10;
    p.request_problem_info = true;
    return p;
}

Profile plant_broker() {
    Profile p = common("broker", "Plant broker", "PB", "#1E9AA6", "cold");
    p.safety = Safety::Live;
    p.url = std::string("mqtts://") + cold_host + ":8883";
    p.client_id = "halvex-ops07";
    p.session_expiry_s = 3600;
    p.receive_maximum = 64;
    p.identity = Username{"hvx-ops"};
    p.tls = Tls{true, "~/pki/cold-storage-ca.pem", cold_host, "1.2"};
    // The values are positional. The last two are the delay and the expiry in seconds: the broker
    // holds the will back for 10 s after the connection is lost, and the message expires after 600
    // s.
    p.will = Will{"cold/clients/halvex-ops07/status", R"({"online":false,"client":"halvex-ops07"})", 1, true, 10, 600};
    p.subs = {sub(1, "spBv1.0/ColdStorage/#", 0, "every Sparkplug message of the group"),
              sub(2, "spBv1.0/STATE/+", 1, "primary host applications"),
              sub(3, "cold/+/compressor/+/status", 1, "retained compressor status, JSON"),
              sub(4, "$SYS/broker/#", 0, "broker statistics"),
              sub(5, "$share/tessel/cold/alarms/#", 2, "alarms, load-balanced in group tessel"),
              sub(6, "cold/+/cmd/#", 1, "plain command topics, read back after a publish")};
    // Indexes count from zero while the ids start at one: subs[3] is id 4, the $SYS filter, and
    // subs[5] is id 6, the command topics. Reordering the list above moves these flags to other
    // filters.
    p.subs[3].rh = 1;
    p.subs[5].rap = true;
    return p;
}

Profile simulator() {
    Profile p = common("mqsim", "MQTT simulator", "MQ", "#7B61D1", "bench");
    p.url = "mqtt://localhost:1883";
    p.receive_maximum = 10;
    p.subs = {sub(1, "spBv1.0/Bench/#", 0, "the simulated edge node"),
              sub(2, "bench/#", 1, "JSON publishers; no local: our own publishes are not echoed")};
    p.subs[1].nl = true;
    p.sim = true;
    return p;
}

Profile telemetry_broker() {
    Profile p = common("tele", "Telemetry broker", "TB", "#3574F0", "wtp");
    p.safety = Safety::ReadOnly;
    p.url = std::string("mqtts://") + wtp_host + ":8883";
    p.client_id = "halvex-ops07-wtp";
    // Together with the expiry of 86400 s, this asks the broker to keep the session, and what it
    // queues for it, for 24 hours after a disconnect.
    p.clean = false;
    p.session_expiry_s = 86400;
    p.receive_maximum = 64;
    p.identity = Certificate{"~/certs/ops07-wtp.pem", "~/certs/ops07-wtp.key"};
    p.tls = Tls{true, "~/pki/water-plant-ca.pem", wtp_host, "1.2"};
    p.sparkplug.on = false;
    p.subs = {sub(1, "wtp/+/+", 0, "the SCADA bridge, one topic per object"),
              sub(2, "wtp/bridge/#", 1, "bridge status, retained"),
              sub(3, "wtp/alarms/#", 2, "alarms; the broker grants at most QoS 1")};
    return p;
}

}  // namespace

std::vector<Profile> sample_profiles() { return {plant_broker(), simulator(), telemetry_broker()}; }

}  // namespace mqtt_ui::store
