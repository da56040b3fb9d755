#include "pellucor_viewer.h"
#include "platform.h"
#include "untrusted_environment.h"

int main(int argc, char** argv) {
    // First of all: the libraries read these when they start, and the elevated program must not take
    // files or code from whoever set them.
    platform::removeUntrustedEnvironment();
    const auto platform = platform::createSystemPlatform();
    return app::runPellucorViewer(argc, argv, *platform);
}
