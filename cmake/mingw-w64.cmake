# Cross-build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64), POSIX thread model
# for std::thread.
#
# Two uses:
# - the platform layer alone (-DPELLUCOR_PLATFORM_ONLY=ON): linked statically, so its test programs
#   need only system DLLs and run under Wine as they are;
# - the whole program, against the Qt and OpenSSL that scripts/windows-toolchain cross-builds: pass
#   their prefixes in PELLUCOR_WINDOWS_PREFIXES (scripts/windows-build does). Qt's DLLs use the
#   compiler's shared C++ runtime, so the program does too: one runtime in the process.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(PELLUCOR_WINDOWS_PREFIXES "" CACHE STRING "Cross-built prefixes to search (Qt, OpenSSL, headers)")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${PELLUCOR_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(PELLUCOR_PLATFORM_ONLY)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Tests run through Wine. Debian keeps the 64-bit loader and the server in Wine's library folder,
# not on PATH.
set(PELLUCOR_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "Wine's 64-bit program loader")
set(PELLUCOR_WINESERVER /usr/lib/wine/wineserver CACHE FILEPATH "Wine's server")
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELLUCOR_WINE_LOADER})
