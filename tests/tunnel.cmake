# Tests of the VPN tunnel: process control, log check, ping parsing, heartbeat, connection progress.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
set(TUNNEL_TEST_DATA "${CMAKE_CURRENT_SOURCE_DIR}/data/tunnel")

function(add_tunnel_test name source)
    add_unit_test(NAME ${name} SOURCES ${source} LIBS pellucor_tunnel pellucor_test_support Qt5::Test ${ARGN}
                  LABELS tunnel)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit)
    target_compile_definitions(${name} PRIVATE TUNNEL_TEST_DATA="${TUNNEL_TEST_DATA}")
endfunction()

add_tunnel_test(test_openvpn_control unit/test_openvpn_control.cpp)
add_tunnel_test(test_openvpn_log unit/test_openvpn_log.cpp)
add_tunnel_test(test_ping_output unit/test_ping_output.cpp)
add_tunnel_test(test_heartbeat unit/test_heartbeat.cpp)
add_tunnel_test(test_connect_progress unit/test_connect_progress.cpp)
add_tunnel_test(test_tunnel_end unit/test_tunnel_end.cpp)
add_tunnel_test(test_tunnel_diagnosis unit/test_tunnel_diagnosis.cpp)
add_tunnel_test(test_support_report unit/test_support_report.cpp)
add_tunnel_test(test_tunnel_proxy unit/test_tunnel_proxy.cpp)

# The window side (offscreen).
function(add_tunnel_gui_test name source)
    add_tunnel_test(${name} ${source} Qt5::Widgets)
    set_tests_properties(${name} PROPERTIES LABELS "tunnel;gui")
endfunction()
add_tunnel_gui_test(test_vpn_panel gui/test_vpn_panel.cpp)
# The real platform backend and the stand-in OpenVPN; skips itself outside scripts/netns-run.
add_tunnel_gui_test(test_tunnel_standin gui/test_tunnel_standin.cpp)
target_compile_definitions(test_tunnel_standin PRIVATE
    STANDIN_OPENVPN="${CMAKE_CURRENT_SOURCE_DIR}/support/standins/openvpn")

# Only tunnel/ writes the tunnel state.
add_test(NAME test_tunnel_state_writers
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unit/tunnel_state_writers.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(test_tunnel_state_writers PROPERTIES LABELS tunnel)
