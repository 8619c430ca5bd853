// A node manager owns part of the address space: it adds its nodes at start and answers the
// writes, method calls and history reads the stack hands it after its own checks. Every call
// runs on the server's thread under the address space's exclusive lock.
#pragma once

#include <ua/server/address_space.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ua::server {

// Who asks: the session and the identity it was activated with ("anonymous", the user name, or
// the user certificate's subject).
struct RequestContext {
    NodeId session_id;
    std::string user;
};

class NodeManager {
public:
    virtual ~NodeManager() = default;
    virtual std::string_view name() const = 0;
    // Adds the manager's nodes and namespaces; called once, after namespace 0 is in.
    virtual void init(AddressSpace& space) = 0;
    // Whether Write, HistoryRead (by node) and Call (by method) items for `node` come here.
    virtual bool owns_node(const NodeId& node) const = 0;
    // Whether the manager itself decides on the object a call of its `method` names: a method a
    // type declares once and the manager serves for objects it alone knows (a condition by its
    // id, say). The stack then leaves out its check that the method belongs to the object.
    virtual bool judges_call_object(const NodeId& method) const;

    // One status per item, in order. Items have passed the stack's checks: the node exists, the
    // attribute is Value, the user may write it, a value is present.
    virtual std::vector<std::uint32_t> write(const RequestContext& context, AddressSpace& space,
                                             std::span<const wire::WriteValue> items);
    // One result per item, in order. The method exists, belongs to the object (a component of it
    // or of its type; unchecked where the manager judges the object), is executable for the user,
    // and no more input arguments came than it declares.
    virtual std::vector<wire::CallMethodResult> call(const RequestContext& context, AddressSpace& space,
                                                     std::span<const wire::CallMethodRequest> items);
    // One node's raw history (ReadRawModifiedDetails); `item.continuation_point` continues a read
    // whose earlier page handed one out.
    virtual wire::HistoryReadResult history_read(const RequestContext& context, AddressSpace& space,
                                                 const wire::ReadRawModifiedDetails& details,
                                                 const wire::HistoryReadValueId& item,
                                                 wire::TimestampsToReturn timestamps);
};

}  // namespace ua::server
