# Opening the connection panel with a log at the view's size limit.
add_executable(bench_log_panel bench_log_panel.cpp)
target_link_libraries(bench_log_panel PRIVATE pellucor_tunnel pellucor_compile_options)
