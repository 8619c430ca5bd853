// Readable test messages: view keys as "Items(plant-a, 3)", table cases by their names.
#pragma once

#include <opc_ui/state/views.hpp>

#include <hvx_core/overloaded.hpp>

#include <ostream>
#include <string_view>

namespace opc_ui::state {

inline std::ostream& operator<<(std::ostream& out, const ViewKey& key) {
    static constexpr const char* names[] = {"Items",     "Node",    "Trace",        "Server", "Alarms",   "History",
                                            "Simulator", "Decoder", "Certificates", "Watch",  "Recording"};
    out << names[key.kind.index()] << '(';
    std::visit(hvx_core::overloaded{
                   [&](const ViewKey::Items& k) { out << k.connection << ", " << k.subscription.value; },
                   [&](const ViewKey::Node& k) { out << k.connection << ", " << k.node; },
                   [&](const ViewKey::Watch& k) { out << k.path; },
                   [&](const ViewKey::Recording& k) { out << k.name; },
                   [](const ViewKey::Decoder&) {},
                   [](const ViewKey::Certificates&) {},
                   [&](const auto& k) { out << k.connection; },
               },
               key.kind);
    return out << ')';
}

}  // namespace opc_ui::state

namespace {

// A failed case of a table names itself instead of dumping its bytes.
template <class Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace
