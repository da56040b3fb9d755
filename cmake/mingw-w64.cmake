# Cross-build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64), POSIX thread model
# for std::thread. Everything is linked statically, so the executables need only system DLLs and run
# under Wine as they are. Use with -DPELLUCOR_PLATFORM_ONLY=ON: Qt is not cross-built here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run through Wine. Debian keeps the 64-bit loader and the server in Wine's library folder,
# not on PATH.
set(PELLUCOR_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "Wine's 64-bit program loader")
set(PELLUCOR_WINESERVER /usr/lib/wine/wineserver CACHE FILEPATH "Wine's server")
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELLUCOR_WINE_LOADER})
