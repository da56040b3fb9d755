// Writes one private file as the program writes its credential files, for checks that only a real
// Windows machine can make (.github/workflows/windows.yml: a standard account tries to read it).
// Usage: platform_write_private_file PATH TEXT

#include "private_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: platform_write_private_file PATH TEXT\n");
        return 2;
    }
    const auto written = platform::writePrivateFile(argv[1], argv[2]);
    if (!written.ok)
        std::fprintf(stderr, "%s\n", written.error.c_str());
    return written.ok ? 0 : 1;
}
