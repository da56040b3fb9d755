# The platform layer's tests; the same folder serves the Windows cross-build.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/platform ${CMAKE_CURRENT_BINARY_DIR}/platform)
