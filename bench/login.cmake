# A login against the reference region service on loopback, to the painted card view.
if(TARGET pellucor_login AND TARGET region-service)
    add_executable(bench_login bench_login.cpp)
    target_link_libraries(bench_login PRIVATE pellucor_login pellucor_compile_options)
    target_compile_definitions(bench_login PRIVATE
        PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        PELLUCOR_REGION_SERVICE="$<TARGET_FILE:region-service>")
    add_dependencies(bench_login region-service)
endif()

# How long the GUI thread stays away from its event loop during the steps that wait.
if(TARGET pellucor_login AND TARGET region-service)
    add_executable(bench_step_latency bench_step_latency.cpp)
    target_link_libraries(bench_step_latency PRIVATE pellucor_login pellucor_compile_options)
    target_compile_definitions(bench_step_latency PRIVATE
        PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        PELLUCOR_REGION_SERVICE="$<TARGET_FILE:region-service>")
    add_dependencies(bench_step_latency region-service)
endif()
