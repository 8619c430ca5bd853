// Every status code the stack sends or reports is the code of its name: a peer reads the number.
#include <ua/pki/certificate.hpp>
#include <ua/wire/error.hpp>

#include <opc_core/codec/text/status.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua::status;

// The expected names come from opc_core's own lookup, not from ua::status, so a constant with a
// wrong number turns up under another code's name. A new constant is covered only once it has a
// row here.
TEST(StatusCodes, EachCodeIsTheOneItsNameStandsFor) {
    struct Case {
        std::uint32_t code;
        // Views into string literals, which live as long as the program, so a row copies no text.
        std::string_view name;
    };
    // Each row writes the constant twice, as a value and as text; the array takes its size from
    // the rows, so adding one needs no other change.
    const Case cases[] = {
        {Bad_InternalError, "Bad_InternalError"},
        {Bad_DecodingError, "Bad_DecodingError"},
        {Bad_EncodingLimitsExceeded, "Bad_EncodingLimitsExceeded"},
        {Bad_DataTypeIdUnknown, "Bad_DataTypeIdUnknown"},
        {Bad_RequestTooLarge, "Bad_RequestTooLarge"},
        {Bad_ResponseTooLarge, "Bad_ResponseTooLarge"},
        {Bad_CommunicationError, "Bad_CommunicationError"},
        {Bad_Timeout, "Bad_Timeout"},
        {Bad_ServiceUnsupported, "Bad_ServiceUnsupported"},
        {Bad_Shutdown, "Bad_Shutdown"},
        {Bad_ServerNotConnected, "Bad_ServerNotConnected"},
        {Bad_SecurityChecksFailed, "Bad_SecurityChecksFailed"},
        {Bad_SecureChannelIdInvalid, "Bad_SecureChannelIdInvalid"},
        {Bad_ProtocolVersionUnsupported, "Bad_ProtocolVersionUnsupported"},
        {Bad_SecureChannelTokenUnknown, "Bad_SecureChannelTokenUnknown"},
        {Bad_SequenceNumberInvalid, "Bad_SequenceNumberInvalid"},
        {Bad_SecurityPolicyRejected, "Bad_SecurityPolicyRejected"},
        {Bad_SecurityModeRejected, "Bad_SecurityModeRejected"},
        {Bad_ConnectionClosed, "Bad_ConnectionClosed"},
        {Bad_TcpMessageTypeInvalid, "Bad_TcpMessageTypeInvalid"},
        {Bad_TcpSecureChannelUnknown, "Bad_TcpSecureChannelUnknown"},
        {Bad_TcpMessageTooLarge, "Bad_TcpMessageTooLarge"},
        {Bad_TcpInternalError, "Bad_TcpInternalError"},
        {Bad_TcpEndpointUrlInvalid, "Bad_TcpEndpointUrlInvalid"},
        {Bad_RequestInterrupted, "Bad_RequestInterrupted"},
        {Bad_RequestTimeout, "Bad_RequestTimeout"},
        {Bad_SecureChannelClosed, "Bad_SecureChannelClosed"},
        {Bad_CertificateInvalid, "Bad_CertificateInvalid"},
        {Bad_CertificateTimeInvalid, "Bad_CertificateTimeInvalid"},
        {Bad_CertificateUriInvalid, "Bad_CertificateUriInvalid"},
        {Bad_CertificateUntrusted, "Bad_CertificateUntrusted"},
        {Bad_CertificateRevoked, "Bad_CertificateRevoked"},
    };
    // A code the lookup does not know becomes "(unknown)", which equals no row's name and so fails
    // like a wrong one. EXPECT lets the loop go on, so one run lists every bad code, printed in
    // hex.
    for (const auto& c : cases)
        EXPECT_EQ(opc_core::codec::text::status_name(c.code).value_or("(unknown)"), c.name) << std::hex << c.code;
}

}  // namespace
