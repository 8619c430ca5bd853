// The status codes the program names, each a row of the status table (status_table.cpp, from
// OPC 10000-6 Annex A.2) under the table's own name, by code. Names and texts of any code come from
// the table through status.hpp; this header only names the codes that code compares and returns.
#pragma once

#include <cstdint>

namespace opc_core::status_codes {

// Gives the 32-bit codes names so that other code can compare and return them without spelling out
// numbers; there is no logic and no state here. The severity sits in the top two bits: 0 is good,
// 1 uncertain, 2 bad. The low 16 bits are zero in each named code, because a live status keeps its
// info bits there. A received code may carry such bits, so mask it with 0xFFFF0000 before an
// equality test: 0x80340480 is not equal to Bad_NodeIdUnknown, but its masked value is.
inline constexpr std::uint32_t Good = 0x00000000;
// Not zero, yet still good: 0x002D0000 >> 30 is 0. A test for equality with Good would take this
// code and Good_Clamped for failures, so success has to be judged by the top two bits.
inline constexpr std::uint32_t Good_SubscriptionTransferred = 0x002D0000;
inline constexpr std::uint32_t Good_Clamped = 0x00300000;
// 0x40900000 >> 30 is 1, the uncertain severity. A test for bad (2) lets it pass and a test for
// good (0) turns it away, so a two-way split has to choose its side on purpose.
inline constexpr std::uint32_t Uncertain_LastUsableValue = 0x40900000;
// From here on the top two bits are 2, the bad severity. Keep these codes unsigned: read as an
// Int32, 0x80010000 becomes -2147418112, and ordered comparisons change their result.
inline constexpr std::uint32_t Bad_UnexpectedError = 0x80010000;
inline constexpr std::uint32_t Bad_InternalError = 0x80020000;
inline constexpr std::uint32_t Bad_CommunicationError = 0x80050000;
inline constexpr std::uint32_t Bad_DecodingError = 0x80070000;
inline constexpr std::uint32_t Bad_EncodingLimitsExceeded = 0x80080000;
inline constexpr std::uint32_t Bad_UnknownResponse = 0x80090000;
// A different code from Bad_RequestTimeout (0x80850000); code that treats timeouts as one group
// has to test for both.
inline constexpr std::uint32_t Bad_Timeout = 0x800A0000;
inline constexpr std::uint32_t Bad_ServiceUnsupported = 0x800B0000;
inline constexpr std::uint32_t Bad_Shutdown = 0x800C0000;
// Not the same code as Bad_NotConnected (0x808A0000), so a check for one does not catch the other.
inline constexpr std::uint32_t Bad_ServerNotConnected = 0x800D0000;
inline constexpr std::uint32_t Bad_ServerHalted = 0x800E0000;
inline constexpr std::uint32_t Bad_NothingToDo = 0x800F0000;
inline constexpr std::uint32_t Bad_TooManyOperations = 0x80100000;
inline constexpr std::uint32_t Bad_DataTypeIdUnknown = 0x80110000;
inline constexpr std::uint32_t Bad_CertificateInvalid = 0x80120000;
inline constexpr std::uint32_t Bad_SecurityChecksFailed = 0x80130000;
inline constexpr std::uint32_t Bad_CertificateTimeInvalid = 0x80140000;
inline constexpr std::uint32_t Bad_CertificateIssuerTimeInvalid = 0x80150000;
inline constexpr std::uint32_t Bad_CertificateHostNameInvalid = 0x80160000;
inline constexpr std::uint32_t Bad_CertificateUriInvalid = 0x80170000;
inline constexpr std::uint32_t Bad_CertificateUseNotAllowed = 0x80180000;
// The values have gaps: 0x80180000 is followed by 0x801A0000 and then 0x801D0000. Take the number
// of a new code from its table row, not by counting on from the line above.
inline constexpr std::uint32_t Bad_CertificateUntrusted = 0x801A0000;
inline constexpr std::uint32_t Bad_CertificateRevoked = 0x801D0000;
inline constexpr std::uint32_t Bad_UserAccessDenied = 0x801F0000;
// Invalid is for a token that is malformed or of the wrong kind, while the next code is for a
// valid token the server turns down.
inline constexpr std::uint32_t Bad_IdentityTokenInvalid = 0x80200000;
inline constexpr std::uint32_t Bad_IdentityTokenRejected = 0x80210000;
inline constexpr std::uint32_t Bad_SecureChannelIdInvalid = 0x80220000;
inline constexpr std::uint32_t Bad_InvalidTimestamp = 0x80230000;
inline constexpr std::uint32_t Bad_NonceInvalid = 0x80240000;
inline constexpr std::uint32_t Bad_SessionIdInvalid = 0x80250000;
inline constexpr std::uint32_t Bad_SessionClosed = 0x80260000;
inline constexpr std::uint32_t Bad_SessionNotActivated = 0x80270000;
inline constexpr std::uint32_t Bad_SubscriptionIdInvalid = 0x80280000;
inline constexpr std::uint32_t Bad_TimestampsToReturnInvalid = 0x802B0000;
inline constexpr std::uint32_t Bad_NoCommunication = 0x80310000;
inline constexpr std::uint32_t Bad_WaitingForInitialData = 0x80320000;
// For an id that is wrong in its form; a well-formed id that names no node gets Bad_NodeIdUnknown
// instead.
inline constexpr std::uint32_t Bad_NodeIdInvalid = 0x80330000;
inline constexpr std::uint32_t Bad_NodeIdUnknown = 0x80340000;
inline constexpr std::uint32_t Bad_AttributeIdInvalid = 0x80350000;
// For a range that cannot be parsed or makes no sense; a proper range that selects no elements
// gets Bad_IndexRangeNoData.
inline constexpr std::uint32_t Bad_IndexRangeInvalid = 0x80360000;
inline constexpr std::uint32_t Bad_IndexRangeNoData = 0x80370000;
inline constexpr std::uint32_t Bad_DataEncodingInvalid = 0x80380000;
inline constexpr std::uint32_t Bad_DataEncodingUnsupported = 0x80390000;
inline constexpr std::uint32_t Bad_NotReadable = 0x803A0000;
inline constexpr std::uint32_t Bad_NotWritable = 0x803B0000;
inline constexpr std::uint32_t Bad_OutOfRange = 0x803C0000;
inline constexpr std::uint32_t Bad_NotSupported = 0x803D0000;
inline constexpr std::uint32_t Bad_NotImplemented = 0x80400000;
inline constexpr std::uint32_t Bad_MonitoringModeInvalid = 0x80410000;
inline constexpr std::uint32_t Bad_MonitoredItemIdInvalid = 0x80420000;
inline constexpr std::uint32_t Bad_MonitoredItemFilterInvalid = 0x80430000;
inline constexpr std::uint32_t Bad_MonitoredItemFilterUnsupported = 0x80440000;
inline constexpr std::uint32_t Bad_FilterNotAllowed = 0x80450000;
inline constexpr std::uint32_t Bad_EventFilterInvalid = 0x80470000;
inline constexpr std::uint32_t Bad_FilterOperandInvalid = 0x80490000;
inline constexpr std::uint32_t Bad_ContinuationPointInvalid = 0x804A0000;
inline constexpr std::uint32_t Bad_NoContinuationPoints = 0x804B0000;
inline constexpr std::uint32_t Bad_ReferenceTypeIdInvalid = 0x804C0000;
inline constexpr std::uint32_t Bad_BrowseDirectionInvalid = 0x804D0000;
inline constexpr std::uint32_t Bad_SecurityModeRejected = 0x80540000;
inline constexpr std::uint32_t Bad_SecurityPolicyRejected = 0x80550000;
inline constexpr std::uint32_t Bad_TooManySessions = 0x80560000;
inline constexpr std::uint32_t Bad_UserSignatureInvalid = 0x80570000;
inline constexpr std::uint32_t Bad_ApplicationSignatureInvalid = 0x80580000;
inline constexpr std::uint32_t Bad_BrowseNameInvalid = 0x80600000;
inline constexpr std::uint32_t Bad_TypeDefinitionInvalid = 0x80630000;
inline constexpr std::uint32_t Bad_ViewIdUnknown = 0x806B0000;
inline constexpr std::uint32_t Bad_NoMatch = 0x806F0000;
inline constexpr std::uint32_t Bad_MaxAgeInvalid = 0x80700000;
inline constexpr std::uint32_t Bad_HistoryOperationUnsupported = 0x80720000;
inline constexpr std::uint32_t Bad_WriteNotSupported = 0x80730000;
inline constexpr std::uint32_t Bad_TypeMismatch = 0x80740000;
inline constexpr std::uint32_t Bad_MethodInvalid = 0x80750000;
inline constexpr std::uint32_t Bad_ArgumentsMissing = 0x80760000;
inline constexpr std::uint32_t Bad_TooManySubscriptions = 0x80770000;
inline constexpr std::uint32_t Bad_TooManyPublishRequests = 0x80780000;
inline constexpr std::uint32_t Bad_NoSubscription = 0x80790000;
inline constexpr std::uint32_t Bad_SequenceNumberUnknown = 0x807A0000;
inline constexpr std::uint32_t Bad_MessageNotAvailable = 0x807B0000;
inline constexpr std::uint32_t Bad_TcpServerTooBusy = 0x807D0000;
inline constexpr std::uint32_t Bad_TcpMessageTypeInvalid = 0x807E0000;
inline constexpr std::uint32_t Bad_TcpSecureChannelUnknown = 0x807F0000;
// Concerns a message at the transport level; a service request or response over its size limit has
// its own codes, 0x80B80000 and 0x80B90000.
inline constexpr std::uint32_t Bad_TcpMessageTooLarge = 0x80800000;
inline constexpr std::uint32_t Bad_TcpNotEnoughResources = 0x80810000;
inline constexpr std::uint32_t Bad_TcpInternalError = 0x80820000;
inline constexpr std::uint32_t Bad_TcpEndpointUrlInvalid = 0x80830000;
inline constexpr std::uint32_t Bad_RequestInterrupted = 0x80840000;
inline constexpr std::uint32_t Bad_RequestTimeout = 0x80850000;
inline constexpr std::uint32_t Bad_SecureChannelClosed = 0x80860000;
inline constexpr std::uint32_t Bad_SecureChannelTokenUnknown = 0x80870000;
// Belongs to the numbering of secure channel messages, whereas Bad_SequenceNumberUnknown
// (0x807A0000) is about acknowledging a subscription's notification.
inline constexpr std::uint32_t Bad_SequenceNumberInvalid = 0x80880000;
inline constexpr std::uint32_t Bad_ConfigurationError = 0x80890000;
inline constexpr std::uint32_t Bad_NotConnected = 0x808A0000;
inline constexpr std::uint32_t Bad_SensorFailure = 0x808C0000;
inline constexpr std::uint32_t Bad_DeadbandFilterInvalid = 0x808E0000;
inline constexpr std::uint32_t Bad_EventIdUnknown = 0x809A0000;
inline constexpr std::uint32_t Bad_InvalidArgument = 0x80AB0000;
inline constexpr std::uint32_t Bad_ConnectionRejected = 0x80AC0000;
inline constexpr std::uint32_t Bad_ConnectionClosed = 0x80AE0000;
inline constexpr std::uint32_t Bad_InvalidState = 0x80AF0000;
inline constexpr std::uint32_t Bad_RequestTooLarge = 0x80B80000;
inline constexpr std::uint32_t Bad_ResponseTooLarge = 0x80B90000;
inline constexpr std::uint32_t Bad_ProtocolVersionUnsupported = 0x80BE0000;
inline constexpr std::uint32_t Bad_FilterOperatorUnsupported = 0x80C20000;
inline constexpr std::uint32_t Bad_FilterOperandCountMismatch = 0x80C30000;
inline constexpr std::uint32_t Bad_FilterElementInvalid = 0x80C40000;
inline constexpr std::uint32_t Bad_ConditionBranchAlreadyAcked = 0x80CF0000;
inline constexpr std::uint32_t Bad_ConditionBranchAlreadyConfirmed = 0x80D00000;
inline constexpr std::uint32_t Bad_TooManyMonitoredItems = 0x80DB0000;
inline constexpr std::uint32_t Bad_TooManyArguments = 0x80E50000;
inline constexpr std::uint32_t Bad_SecurityModeInsufficient = 0x80E60000;
// The top byte is 0x81 here and 0x80 in the other bad codes, so a check on that byte would miss
// this one. 0x81110000 >> 30 is 2, as for the rest.
inline constexpr std::uint32_t Bad_NotExecutable = 0x81110000;

// The info bits of a value a full queue had to drop a neighbour of: the DataValue info type and
// Overflow.
inline constexpr std::uint32_t overflow_bits = 0x480;

}  // namespace opc_core::status_codes
