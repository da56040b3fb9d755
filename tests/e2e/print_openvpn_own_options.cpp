// Prints the options the program gives OpenVPN ahead of the served configuration, for the end-to-end
// tests that start the real OpenVPN as the program does. "--full-tunnel": as with the deployment's
// full tunnel.

#include "openvpn_own_options.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool fullTunnel = argc > 1 && std::strcmp(argv[1], "--full-tunnel") == 0;
    std::printf("%s\n", tunnel::own_options::leadingOptions(fullTunnel).toUtf8().constData());
    return 0;
}
