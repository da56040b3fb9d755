# The window as the entry point builds it, for the benchmarks below.
add_library(bench_window STATIC bench_window.cpp bench_window.h)
target_include_directories(bench_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_window PUBLIC pellucor_app PRIVATE pellucor_compile_options)
# Opening the connection panel with a log at the view's size limit.
add_executable(bench_log_panel bench_log_panel.cpp)
target_link_libraries(bench_log_panel PRIVATE bench_window pellucor_compile_options)
# From the end of the OpenVPN the program started to the indicator showing down.
add_executable(bench_tunnel_end bench_tunnel_end.cpp)
target_link_libraries(bench_tunnel_end PRIVATE bench_window pellucor_compile_options)
