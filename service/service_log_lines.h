#pragma once

// The service exchanges' lines in PLR.log. They name functions of an earlier
// version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace service::log_lines {

inline constexpr const char* kDeploymentUnreadable = "load_deployment ";
inline constexpr const char* kCertificateNameFailed = "getcert——getname——error:";
inline constexpr const char* kCertificateNameWithoutHeaderEnd =
    "getname no header end in a reply of %1 bytes";
inline constexpr const char* kClientConfigRefused = "getfile refused the client configuration: %1";
inline constexpr const char* kCredentialFileRefused =
    "getfile refused %1: not the credential file it must be";
inline constexpr const char* kProvisioningConnectFailed = "getcert—sock.connect: ";
inline constexpr const char* kCredentialFolderNotCreated =
    "getcert - get cert key :cannot create the folder ";
inline constexpr const char* kFailedProvisioningFilesKept =
    "getcert could not remove the files of a failed provisioning";
inline constexpr const char* kReplyEmpty = "recvall(): No recv date";
inline constexpr const char* kReplyReadFailed = "recvall() :";
inline constexpr const char* kStatusSendFailed = "send_request error";
inline constexpr const char* kStatusTimeUnreadable = "current_time error";
inline constexpr const char* kStatusRequestFailed = "send_request ";
inline constexpr const char* kStatusReplyFailed = "get_message:";
inline constexpr const char* kStatusReplyUnreadable = "Receive Data Error!";
inline constexpr const char* kDeviceStateFailed = "Get Device State Error!";

} // namespace service::log_lines
