// Who may change the bench's state. The bench serves anonymous sessions; a read-only bench lets
// them look (browse, read, subscribe, refresh conditions) but not change its alarm conditions,
// its setpoints or its pumps and filters, which its own login may still do.
#pragma once

#include <ua/server/node_manager.hpp>

namespace opc_engine::sim {

struct BenchAccess {
    bool anonymous_read_only = false;

    // The stack names an anonymous session's identity "anonymous"; the bench's own login never
    // takes that name.
    bool may_change(const ua::server::RequestContext& who) const {
        return !anonymous_read_only || who.user != "anonymous";
    }
};

}  // namespace opc_engine::sim
