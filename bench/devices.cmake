# The device views at fleet sizes: list and card build, search redraw, sort, peak memory.
add_executable(bench_devices bench_devices.cpp)
target_link_libraries(bench_devices PRIVATE pellucor_devices pellucor_compile_options)
