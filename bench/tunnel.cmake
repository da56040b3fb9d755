# Opening the connection panel with a log at the view's size limit.
add_executable(bench_log_panel bench_log_panel.cpp)
target_link_libraries(bench_log_panel PRIVATE pellucor_tunnel pellucor_compile_options)
# From the end of the OpenVPN the program started to the indicator showing down.
add_executable(bench_tunnel_end bench_tunnel_end.cpp)
target_link_libraries(bench_tunnel_end PRIVATE pellucor_tunnel pellucor_compile_options)
