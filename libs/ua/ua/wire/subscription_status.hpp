// The status codes of subscriptions, monitored items, event filters and condition methods.
#pragma once

#include <ua/wire/error.hpp>

#include <cstdint>

namespace ua::status {
// Told to the session a subscription left by a transfer, in its last message.
inline constexpr std::uint32_t Good_SubscriptionTransferred = 0x002D0000;
inline constexpr std::uint32_t Bad_SubscriptionIdInvalid = 0x80280000;
inline constexpr std::uint32_t Bad_MonitoringModeInvalid = 0x80410000;
inline constexpr std::uint32_t Bad_MonitoredItemIdInvalid = 0x80420000;
inline constexpr std::uint32_t Bad_MonitoredItemFilterInvalid = 0x80430000;
inline constexpr std::uint32_t Bad_MonitoredItemFilterUnsupported = 0x80440000;
inline constexpr std::uint32_t Bad_FilterNotAllowed = 0x80450000;
inline constexpr std::uint32_t Bad_EventFilterInvalid = 0x80470000;
inline constexpr std::uint32_t Bad_FilterOperandInvalid = 0x80490000;
inline constexpr std::uint32_t Bad_TypeDefinitionInvalid = 0x80630000;
inline constexpr std::uint32_t Bad_TooManySubscriptions = 0x80770000;
inline constexpr std::uint32_t Bad_TooManyPublishRequests = 0x80780000;
inline constexpr std::uint32_t Bad_NoSubscription = 0x80790000;
inline constexpr std::uint32_t Bad_SequenceNumberUnknown = 0x807A0000;
inline constexpr std::uint32_t Bad_MessageNotAvailable = 0x807B0000;
inline constexpr std::uint32_t Bad_DeadbandFilterInvalid = 0x808E0000;
inline constexpr std::uint32_t Bad_EventIdUnknown = 0x809A0000;
inline constexpr std::uint32_t Bad_InvalidState = 0x80AF0000;
inline constexpr std::uint32_t Bad_FilterOperatorUnsupported = 0x80C20000;
inline constexpr std::uint32_t Bad_FilterOperandCountMismatch = 0x80C30000;
inline constexpr std::uint32_t Bad_FilterElementInvalid = 0x80C40000;
inline constexpr std::uint32_t Bad_ConditionBranchAlreadyAcked = 0x80CF0000;
inline constexpr std::uint32_t Bad_ConditionBranchAlreadyConfirmed = 0x80D00000;
inline constexpr std::uint32_t Bad_TooManyMonitoredItems = 0x80DB0000;
// The info bits of a value a full queue had to drop a neighbour of: the DataValue info type
// and Overflow.
inline constexpr std::uint32_t overflow_bits = 0x480;
}  // namespace ua::status
