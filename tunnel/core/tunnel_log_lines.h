#pragma once

// The tunnel's, the heartbeat's and the connection panel's lines in PLR.log. They name functions of an
// earlier version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace tunnel::log_lines {

inline constexpr const char* kTunnelStartFailed = "OpenVPN.DoConnect -- %1";
inline constexpr const char* kConnectTimedOut = "checkvpnlog_isconnect timeout";
inline constexpr const char* kProcessQueryFailed = "inquire_process error ";
inline constexpr const char* kDisconnectFailed = "disconnect_vpn error";
inline constexpr const char* kOpenVpnLogUtf8Unreadable = "checkvpnlog_isconnect open openvpn.log utf-8 %1";
inline constexpr const char* kOpenVpnLogAnsiUnreadable = "checkvpnlog_isconnect open openvpn.log ANSI %1";
inline constexpr const char* kPingFailed = "ping_Isconnect ";
inline constexpr const char* kWatchStartFailed = "heart beat thread set error : %1";
inline constexpr const char* kPathTestFailed = "VPN path is error";
// The connection panel's log view.
inline constexpr const char* kLogViewUtf8Unreadable = "open openvpn.log utf-8--  %1";
inline constexpr const char* kLogViewAnsiUnreadable = "open openvpn.log ANSI--  %1";
inline constexpr const char* kLogViewRotateFailed = "Delete openvpn.log  %1";
inline constexpr const char* kIndicatorFailed = "set_vpnconnect_ui %1";
inline constexpr const char* kLogPanelFailed = "open_logframe %1";
// Which way the tunnel goes when the service is reached through a proxy (host:port only).
inline constexpr const char* kTunnelThroughProxy = "connect_vpn through the proxy %1";
inline constexpr const char* kTunnelUdpBesideProxy =
    "connect_vpn the profile uses UDP, which cannot pass the proxy %1: starting without it";
inline constexpr const char* kOpenVpnUntrusted = "OpenVPN refused : %1";

// Lines of this version, beside the ones above.
inline constexpr const char* kOpenVpnEndedByItself = "OpenVPN ended by itself";
inline constexpr const char* kDiagnosticsNotSaved = "Cannot save the diagnostics file %1: %2";

} // namespace tunnel::log_lines
