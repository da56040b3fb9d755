# The login benchmarks, against the reference region service on loopback: a login to the painted card
# view (bench_login), and how long the GUI thread stays away from its event loop during the steps that
# wait (bench_step_latency).
if(TARGET pellucor_login AND TARGET region-service)
    add_library(login_bench_lab STATIC login_bench_lab.cpp login_bench_lab.h)
    target_link_libraries(login_bench_lab PUBLIC pellucor_app PRIVATE pellucor_compile_options)
    target_compile_definitions(login_bench_lab PRIVATE
        PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        PELLUCOR_REGION_SERVICE="$<TARGET_FILE:region-service>")
    add_dependencies(login_bench_lab region-service)
    foreach(bench bench_login bench_step_latency)
        add_executable(${bench} ${bench}.cpp)
        target_link_libraries(${bench} PRIVATE login_bench_lab pellucor_compile_options)
    endforeach()
endif()
