# The program's start-up and close, through the real start-up code with the fake platform.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_unit_test(NAME test_startup_sequence
    SOURCES unit/test_startup_sequence.cpp
    LIBS pellucor_app pellucor_test_support
    LABELS unit app)

add_unit_test(NAME test_startup
    SOURCES gui/test_startup.cpp
    LIBS pellucor_app pellucor_test_support Qt5::Test
    LABELS gui app)

add_unit_test(NAME test_log_lines
    SOURCES unit/test_log_lines.cpp
    LIBS pellucor_app Qt5::Test
    LABELS unit app)

# Only settings/ writes the saved path settings, devices/ the device views' state, layout/ and app/
# the window's parts, login/ the session.
add_test(NAME test_window_state_writers
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unit/window_state_writers.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(test_window_state_writers PROPERTIES LABELS "app settings devices login layout")
