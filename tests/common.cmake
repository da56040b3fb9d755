# The program-wide helpers of common/: the application log and the waits of a step.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_unit_test(NAME test_app_log
    SOURCES unit/test_app_log.cpp
    LIBS pellucor_common Qt5::Test
    LABELS unit common)
add_unit_test(NAME test_step_wait SOURCES unit/test_step_wait.cpp
    LIBS pellucor_common Qt5::Test LABELS unit common)
