# The application log.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_unit_test(NAME test_app_log
    SOURCES unit/test_app_log.cpp
    LIBS pellucor_common Qt5::Test
    LABELS unit common)
