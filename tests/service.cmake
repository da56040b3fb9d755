# The service protocol: pure protocol functions, deployment settings, and the exchange, the quit
# command and provisioning against the reference region service (each test executable on
# loopback addresses of its own, 127.4.<n>.x, port 8092).
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

# A demo data folder, region-service as a child process, a client context per case.
add_library(pellucor_service_test_harness STATIC unit/service_harness.cpp unit/service_harness.h unit/connect_proxy.h)
target_include_directories(pellucor_service_test_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/unit)
target_link_libraries(pellucor_service_test_harness
    PUBLIC pellucor_service pellucor_test_support Qt5::Test
    PRIVATE region_service_core pellucor_compile_options)
target_compile_definitions(pellucor_service_test_harness PRIVATE
    PELLUCOR_REGION_SERVICE="$<TARGET_FILE:region-service>"
    PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(pellucor_service_test_harness region-service)

add_unit_test(NAME test_service_protocol SOURCES unit/test_service_protocol.cpp
    LIBS pellucor_service Qt5::Test LABELS unit service)
add_unit_test(NAME test_client_config SOURCES unit/test_client_config.cpp
    LIBS pellucor_service Qt5::Test LABELS unit service)
target_compile_definitions(test_client_config PRIVATE PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_unit_test(NAME test_proxy_choice SOURCES unit/test_proxy_choice.cpp
    LIBS pellucor_service pellucor_test_support Qt5::Test LABELS unit service)
add_unit_test(NAME test_deployment_settings SOURCES unit/test_deployment_settings.cpp
    LIBS pellucor_service_test_harness LABELS unit service)
add_unit_test(NAME test_service_diagnosis SOURCES unit/test_service_diagnosis.cpp
    LIBS pellucor_service Qt5::Test LABELS unit service)
add_unit_test(NAME test_service_exchange SOURCES unit/test_service_exchange.cpp
    LIBS pellucor_service_test_harness LABELS unit service)
add_unit_test(NAME test_service_proxy SOURCES unit/test_service_proxy.cpp
    LIBS pellucor_service_test_harness LABELS unit service)
add_unit_test(NAME test_provisioning SOURCES unit/test_provisioning.cpp
    LIBS pellucor_service_test_harness LABELS unit service)
