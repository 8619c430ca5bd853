// The certificates section and the file part of a watch-list page for the views look: every
// group of certificates with a swatch, a rejected one waiting and a detail long enough to be cut,
// and a watch-list file with comments, lists, keys and values of each kind.
#pragma once

#include <opc_ui/trust/flow.hpp>
#include <opc_ui/watch_list/sections.hpp>

#include <tessel_ui/ui.hpp>

#include <vector>

namespace opc_ui_test {

struct CertificatesLookScene {
    std::vector<opc_ui::live::CertRow> rows{
        {"CN=Halvex@bench, O=Halvex", "to 2028-12-28 · SHA-1 5E:0B:9A:42...", std::nullopt, false,
         opc_ui::live::CertSection::ApplicationInstance},
        {"CN=plc-line3, O=Acme Automation, C=DE", "self-signed · to 2030-11-01 · SHA-1 9F:3D:11:A0...", "line3", true,
         opc_ui::live::CertSection::Rejected},
        {"CN=boiler-gateway", "to 2027-06-30 · SHA-1 AB:CD:EF:01...", "boiler", false,
         opc_ui::live::CertSection::TrustedServers},
        {"CN=dryer", std::string("to 2029-01-01 · ") + std::string(40, 'x') + " a detail that goes on past the row's end", std::nullopt,
         false, opc_ui::live::CertSection::TrustedServers},
        {"CN=Acme Plant CA", "to 2035-01-01 · SHA-1 77:10:2C:9E...", std::nullopt, false, opc_ui::live::CertSection::Issuers},
    };
    std::vector<opc_ui::live::ConnSnapshot> connections = [] {
        std::vector<opc_ui::live::ConnSnapshot> out(2);
        out[0].id = "line3";
        out[0].color = 0xff3a8ee6;
        out[1].id = "boiler";
        out[1].color = 0xff4fb85f;
        return out;
    }();

    void draw(tessel_ui::Ui& ui) const {
        const ImVec2 at = ui.cursor();
        ui.child(tessel_ui::Rect(at, {at.x + 520, at.y + ui.available_height()}), [&](tessel_ui::Ui& column) {
            opc_ui::trust::certificates_section(column, rows, connections);
            opc_ui::watch_list::file_section(column, "/plant/boiler.uawatch.yaml",
                                               "# made on the boiler server\r\nserver:\r\n  applicationUri: urn:boiler\r\n"
                                               "namespaces:\r\n  plant: urn:boiler:plant\r\nitems:\r\n"
                                               "  - node: plant;s=T1\r\n    label: Flow temperature\r\n"
                                               "    samplingInterval: 250\r\n    deadband: {type: absolute, value: 0.5}\r\n");
        });
    }
};

}  // namespace opc_ui_test
