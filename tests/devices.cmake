# Device views, status query and the launch of the manager tool and the VNC viewer.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_unit_test(NAME test_launch
    SOURCES unit/test_launch.cpp
    LIBS pellucor_devices pellucor_test_support Qt5::Test
    LABELS unit devices)
target_compile_definitions(test_launch PRIVATE
    PELLUCOR_STANDINS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/support/standins")

add_unit_test(NAME test_status_query
    SOURCES unit/test_status_query.cpp
    LIBS pellucor_service pellucor_test_support Qt5::Test
    LABELS unit devices)

add_unit_test(NAME test_device_views
    SOURCES gui/test_device_views.cpp
    LIBS pellucor_devices pellucor_test_support Qt5::Test
    LABELS gui devices)
target_compile_definitions(test_device_views PRIVATE
    PELLUCOR_STANDINS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/support/standins")

# The status query against the reference region service, on loopback addresses 127.5.1.x.
if(TARGET pellucor_service_test_harness)
    add_unit_test(NAME test_device_refresh
        SOURCES gui/test_device_refresh.cpp
        LIBS pellucor_devices pellucor_service_test_harness Qt5::Test
        LABELS gui devices service)
    target_compile_definitions(test_device_refresh PRIVATE PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
