// Every named status code is the row of the status table that carries its name.
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/status_codes.hpp>

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace {

// Pairs a constant with its own spelling, taken from the same token, so the value and the expected
// name in a row cannot drift apart through a typing mistake. A name that has no constant in
// status_codes does not compile.
#define NAMED(name) std::pair<std::uint32_t, std::string_view>{opc_core::status_codes::name, #name}

// The constants and the status table state the same codes in two places, and this test ties them
// together. A constant that holds the code of a different row fails, because the lookup then gives
// that row's name: Bad_Timeout set to 0x80340000 would come back as "Bad_NodeIdUnknown".
TEST(StatusCodes, EachNamedCodeIsTheTableRowOfItsName) {
    // The list is kept by hand, and the loop sees only what is in it, so a constant added to the
    // header needs an entry here to be covered. The order of the entries does not matter, as each
    // is looked up on its own.
    const std::pair<std::uint32_t, std::string_view> named[] = {
        NAMED(Good), NAMED(Good_SubscriptionTransferred), NAMED(Good_Clamped), NAMED(Uncertain_LastUsableValue),
        NAMED(Bad_UnexpectedError), NAMED(Bad_InternalError), NAMED(Bad_CommunicationError), NAMED(Bad_DecodingError),
        NAMED(Bad_EncodingLimitsExceeded), NAMED(Bad_UnknownResponse), NAMED(Bad_Timeout), NAMED(Bad_ServiceUnsupported),
        NAMED(Bad_Shutdown), NAMED(Bad_ServerNotConnected), NAMED(Bad_ServerHalted), NAMED(Bad_NothingToDo),
        NAMED(Bad_TooManyOperations), NAMED(Bad_DataTypeIdUnknown), NAMED(Bad_CertificateInvalid),
        NAMED(Bad_SecurityChecksFailed), NAMED(Bad_CertificateTimeInvalid), NAMED(Bad_CertificateIssuerTimeInvalid),
        NAMED(Bad_CertificateHostNameInvalid), NAMED(Bad_CertificateUriInvalid), NAMED(Bad_CertificateUseNotAllowed),
        NAMED(Bad_CertificateUntrusted), NAMED(Bad_CertificateRevoked), NAMED(Bad_UserAccessDenied),
        NAMED(Bad_IdentityTokenInvalid), NAMED(Bad_IdentityTokenRejected), NAMED(Bad_SecureChannelIdInvalid),
        NAMED(Bad_InvalidTimestamp), NAMED(Bad_NonceInvalid), NAMED(Bad_SessionIdInvalid), NAMED(Bad_SessionClosed),
        NAMED(Bad_SessionNotActivated), NAMED(Bad_SubscriptionIdInvalid), NAMED(Bad_TimestampsToReturnInvalid),
        NAMED(Bad_NoCommunication), NAMED(Bad_WaitingForInitialData), NAMED(Bad_NodeIdInvalid), NAMED(Bad_NodeIdUnknown), NAMED(Bad_AttributeIdInvalid),
        NAMED(Bad_IndexRangeInvalid), NAMED(Bad_IndexRangeNoData), NAMED(Bad_DataEncodingInvalid),
        NAMED(Bad_DataEncodingUnsupported), NAMED(Bad_NotReadable), NAMED(Bad_NotWritable), NAMED(Bad_OutOfRange),
        NAMED(Bad_NotSupported), NAMED(Bad_NotImplemented), NAMED(Bad_MonitoringModeInvalid),
        NAMED(Bad_MonitoredItemIdInvalid), NAMED(Bad_MonitoredItemFilterInvalid),
        NAMED(Bad_MonitoredItemFilterUnsupported), NAMED(Bad_FilterNotAllowed), NAMED(Bad_EventFilterInvalid),
        NAMED(Bad_FilterOperandInvalid), NAMED(Bad_ContinuationPointInvalid), NAMED(Bad_NoContinuationPoints),
        NAMED(Bad_ReferenceTypeIdInvalid), NAMED(Bad_BrowseDirectionInvalid), NAMED(Bad_SecurityModeRejected),
        NAMED(Bad_SecurityPolicyRejected), NAMED(Bad_TooManySessions), NAMED(Bad_UserSignatureInvalid),
        NAMED(Bad_ApplicationSignatureInvalid), NAMED(Bad_BrowseNameInvalid), NAMED(Bad_TypeDefinitionInvalid),
        NAMED(Bad_ViewIdUnknown), NAMED(Bad_NoMatch), NAMED(Bad_MaxAgeInvalid), NAMED(Bad_HistoryOperationUnsupported),
        NAMED(Bad_WriteNotSupported), NAMED(Bad_TypeMismatch), NAMED(Bad_MethodInvalid), NAMED(Bad_ArgumentsMissing),
        NAMED(Bad_TooManySubscriptions), NAMED(Bad_TooManyPublishRequests), NAMED(Bad_NoSubscription),
        NAMED(Bad_SequenceNumberUnknown), NAMED(Bad_MessageNotAvailable), NAMED(Bad_TcpServerTooBusy),
        NAMED(Bad_TcpMessageTypeInvalid), NAMED(Bad_TcpSecureChannelUnknown), NAMED(Bad_TcpMessageTooLarge),
        NAMED(Bad_TcpNotEnoughResources), NAMED(Bad_TcpInternalError), NAMED(Bad_TcpEndpointUrlInvalid),
        NAMED(Bad_RequestInterrupted), NAMED(Bad_RequestTimeout), NAMED(Bad_SecureChannelClosed),
        NAMED(Bad_SecureChannelTokenUnknown), NAMED(Bad_SequenceNumberInvalid), NAMED(Bad_ConfigurationError),
        NAMED(Bad_NotConnected), NAMED(Bad_SensorFailure), NAMED(Bad_DeadbandFilterInvalid), NAMED(Bad_EventIdUnknown),
        NAMED(Bad_InvalidArgument), NAMED(Bad_ConnectionRejected), NAMED(Bad_ConnectionClosed), NAMED(Bad_InvalidState),
        NAMED(Bad_RequestTooLarge), NAMED(Bad_ResponseTooLarge), NAMED(Bad_ProtocolVersionUnsupported),
        NAMED(Bad_FilterOperatorUnsupported), NAMED(Bad_FilterOperandCountMismatch), NAMED(Bad_FilterElementInvalid),
        NAMED(Bad_ConditionBranchAlreadyAcked), NAMED(Bad_ConditionBranchAlreadyConfirmed),
        NAMED(Bad_TooManyMonitoredItems), NAMED(Bad_TooManyArguments), NAMED(Bad_SecurityModeInsufficient),
        NAMED(Bad_NotExecutable),
    };
    for (const auto& [code, name] : named) {
        // The lookup returns an optional. For a code that is in no row it is empty, which never
        // equals a name, so an unknown code fails here as well as a wrong one.
        EXPECT_EQ(opc_core::codec::text::status_name(code), name) << name;
        // The lookup ignores the low 16 bits, so the line above would pass even with stray bits in
        // the constant: 0x80340400 still finds "Bad_NodeIdUnknown". This check catches that case,
        // since 0x80340400 & 0xFFFF is 0x0400. Code that compares a received status with the
        // constant for equality relies on those bits being zero.
        EXPECT_EQ(code & 0xFFFFu, 0u) << name << " carries no info bits";
    }
}

#undef NAMED

}  // namespace
