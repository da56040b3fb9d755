#include "pellucor_viewer.h"
#include "platform.h"

int main(int argc, char** argv) {
    const auto platform = platform::createSystemPlatform();
    return runPellucorViewer(argc, argv, *platform);
}
