add_executable(startup_probe startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE pellucor_app pellucor_compile_options)
add_executable(bench_startup bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE Qt5::Core pellucor_compile_options)
add_dependencies(bench_startup startup_probe)
# The program idle after start-up beside an empty Qt window: context switches and CPU time.
add_executable(idle_window idle_window.cpp)
target_link_libraries(idle_window PRIVATE Qt5::Widgets pellucor_compile_options)
add_executable(bench_idle bench_idle.cpp)
target_link_libraries(bench_idle PRIVATE Qt5::Core pellucor_compile_options)
target_compile_definitions(bench_idle PRIVATE
    PELLUCOR_VIEWER_EXE="$<TARGET_FILE:PellucorViewer>" PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_idle PellucorViewer idle_window)
