#pragma once

#include <chrono>

// Every pause and limit of the program in one value. The shipped program uses the defaults;
// tests shrink them so that a whole connect or heartbeat cycle takes milliseconds.
struct Timings {
    using ms = std::chrono::milliseconds;

    ms afterElevatedStart{1000};  // after an accepted (elevated) start of OpenVPN
    ms afterOpenVpnEnd{1000};     // after an accepted end of the OpenVPN this program started
    ms beforeOpenVpnStart{500};   // a tunnel start: after ending the OpenVPN started before
    ms progressTick{1000};        // the connect-progress tick
    int progressTickLimit{50};    // the tick after this many gives up
    ms verificationWait{6000};    // before the first log check
    ms verificationRetry{2000};   // after each failed log check but the last
    int verificationChecks{7};    // log checks of one verification
    ms disconnectWaitLimit{2000}; // how long a stop waits for OpenVPN to go
    ms heartbeatPause{10000};     // between two pings
    ms statusPoll{5000};          // between two runs of the status poll
    ms network{20000};            // connect, handshake, every send and every read
};
