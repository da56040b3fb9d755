// Windows stand-ins for the programs PellucorViewer starts, for the end-to-end tests of the Windows
// build under Wine. They behave as the shell stand-ins beside this folder do on Linux; one source,
// built once per program (STANDIN_OPENVPN, STANDIN_MANAGER_TOOL or STANDIN_VNC_VIEWER):
//
// openvpn.exe       understands "--log-append FILE" and "--config FILE"; appends to the log what
//                   OpenVPN 2.6 writes for the outcome that a "#standin-outcome success|tls-failure|
//                   silent|exit" line of the configuration asks for (success by default), then stays
//                   running until it is ended.
// RORuzadiz.exe     appends "argc=<n> argv=[<arg>]... cwd=<folder> para=<hex of Para.dat>|missing"
//                   to RORuzadiz.calls in its own folder.
// vncviewer.exe     appends "argc=<n> argv=[<arg>]... cwd=<folder>" to vncviewer.calls.
#include "wide_text.h"

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring currentFolder() {
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

std::string readAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// One write per record, so that a reader never sees half of one.
void appendRecord(const std::wstring& path, const std::string& line) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::app);
    out << line << std::flush;
}

std::string argumentsRecord(int argc, wchar_t** argv) {
    std::string record = "argc=" + std::to_string(argc - 1) + " argv=";
    for (int i = 1; i < argc; ++i)
        record += "[" + platform::toUtf8(argv[i]) + "]";
    return record + " cwd=" + platform::toUtf8(currentFolder());
}

[[maybe_unused]] int managerTool(int argc, wchar_t** argv) {
    const std::wstring folder = ownFolder();
    std::string para = "missing";
    if (GetFileAttributesW((folder + L"\\Para.dat").c_str()) != INVALID_FILE_ATTRIBUTES) {
        para.clear();
        char hex[3];
        for (unsigned char byte : readAll(folder + L"\\Para.dat")) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            para += hex;
        }
    }
    appendRecord(folder + L"\\RORuzadiz.calls", argumentsRecord(argc, argv) + " para=" + para + "\n");
    return 0;
}

[[maybe_unused]] int vncViewer(int argc, wchar_t** argv) {
    appendRecord(ownFolder() + L"\\vncviewer.calls", argumentsRecord(argc, argv) + "\n");
    return 0;
}

// The value of the last "#standin-KEY VALUE" line of the configuration.
std::string marker(const std::string& config, const std::string& key) {
    std::string value;
    const std::string prefix = "#standin-" + key;
    size_t start = 0;
    while (start < config.size()) {
        size_t end = config.find('\n', start);
        if (end == std::string::npos)
            end = config.size();
        const std::string line = config.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
            (line[prefix.size()] == ' ' || line[prefix.size()] == '\t')) {
            const size_t first = line.find_first_not_of(" \t", prefix.size());
            const size_t last = line.find_last_not_of(" \t\r");
            value = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return value;
}

const char* const kPreamble[] = {
    "OpenVPN 2.6.14 [git:v2.6.14/0e1e33c1e6f0d4fa] Windows-MSVC [SSL (OpenSSL)] [LZO] [LZ4] [PKCS11] [AEAD] "
    "[DCO] built on Apr  2 2025",
    "Windows version 10.0 (Windows 10 or greater), amd64 executable",
    "library versions: OpenSSL 3.4.1 11 Feb 2025, LZO 2.10",
    "DCO version: 1.2.1",
    "TCP/UDP: Preserving recently used remote address: [AF_INET]127.0.0.1:1194",
    "UDPv4 link local: (not bound)",
    "UDPv4 link remote: [AF_INET]127.0.0.1:1194",
};
const char* const kSuccess[] = {
    "TLS: Initial packet from [AF_INET]127.0.0.1:1194, sid=6d4e2b15 da6296de",
    "VERIFY OK: depth=1, CN=Pellucor Test CA",
    "VERIFY OK: depth=0, CN=server",
    "Control Channel: TLSv1.3, cipher TLSv1.3 TLS_AES_256_GCM_SHA384, peer certificate: 2048 bits RSA, "
    "signature: RSA-SHA256, peer temporary key: 253 bits X25519",
    "[server] Peer Connection Initiated with [AF_INET]127.0.0.1:1194",
    "TAP-WIN32 device [OpenVPN TAP-Windows6] opened: "
    "\\\\.\\Global\\{6A4F9E1D-2C3B-4A5E-9F60-7B8C9D0E1F2A}.tap",
    "Set TAP-Windows TUN subnet mode network/local/netmask = 10.8.0.4/10.8.0.6/255.255.255.252 [SUCCEEDED]",
    "Initialization Sequence Completed",
    "Data Channel: cipher 'AES-256-GCM', peer-id: 0",
    "Timers: ping 10, ping-restart 120",
};
const char* const kTlsFailure[] = {
    "TLS Error: TLS key negotiation failed to occur within 60 seconds (check your network connectivity)",
    "TLS Error: TLS handshake failed",
    "SIGUSR1[soft,tls-error] received, process restarting",
};

template <size_t N> void writeLines(const std::wstring& log, const char* const (&lines)[N]) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::string block;
    for (const char* line : lines)
        block += std::string(stamp) + " " + line + "\r\n";
    if (!log.empty())
        appendRecord(log, block);
}

[[maybe_unused]] int openVpn(int argc, wchar_t** argv) {
    std::wstring log, config;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--log-append")
            log = argv[++i];
        else if (option == L"--config")
            config = argv[++i];
    }
    const std::string text = readAll(config);
    std::string outcome = marker(text, "outcome");
    if (outcome.empty())
        outcome = "success";
    if (outcome == "exit")
        return 1;
    if (outcome != "silent")
        writeLines(log, kPreamble);
    if (outcome == "success")
        writeLines(log, kSuccess);
    else if (outcome == "tls-failure")
        writeLines(log, kTlsFailure);
    // Runs until it is ended, as OpenVPN does.
    for (;;)
        Sleep(INFINITE);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
#if defined(STANDIN_OPENVPN)
    return openVpn(argc, argv);
#elif defined(STANDIN_MANAGER_TOOL)
    return managerTool(argc, argv);
#elif defined(STANDIN_VNC_VIEWER)
    return vncViewer(argc, argv);
#else
#error "define which program this stand-in is"
#endif
}
