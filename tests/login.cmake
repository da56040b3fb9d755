# Login and sign-out on the real window (offscreen) against the reference region service, each test
# executable on loopback addresses of its own (127.6.<n>.x, port 8092).
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

if(TARGET pellucor_login AND TARGET pellucor_service_test_harness)
    foreach(name test_login test_signout test_login_proxy)
        add_unit_test(NAME ${name} SOURCES gui/${name}.cpp gui/login_window.h
            LIBS pellucor_app pellucor_service_test_harness pellucor_test_support Qt5::Test
            LABELS gui login)
    endforeach()
endif()

add_unit_test(NAME test_credentials_record SOURCES unit/test_credentials_record.cpp
    LIBS pellucor_login pellucor_test_support Qt5::Test LABELS unit login)
