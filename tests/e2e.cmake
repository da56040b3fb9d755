# End-to-end tests: real programs (OpenVPN, ping, the region service, Xvfb) in private namespaces.
# Each exits 77 where the machine lacks what it needs (root, /dev/net/tun, a tool), which CTest shows
# as skipped rather than failed.

# add_e2e_test(NAME name COMMAND command [args...] [TIMEOUT seconds] [ENVIRONMENT VAR=value...])
# COMMAND may name a target of this project (an executable test) or a script.
function(add_e2e_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND;ENVIRONMENT" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/own-pid-ns ${T_COMMAND})
    set(environment "PELLUCOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${T_ENVIRONMENT})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "${environment}"
        SKIP_RETURN_CODE 77
        LABELS e2e
        TIMEOUT ${T_TIMEOUT})
endfunction()

# The private network of scripts/netlab and a real OpenVPN tunnel through it.
add_e2e_test(NAME test_real_tunnel_smoke COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_real_tunnel_smoke.sh
    TIMEOUT 180)
# Each served configuration the program refuses is a real attack on Debian's real OpenVPN.
add_e2e_test(NAME test_hostile_client_config
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_hostile_client_config.sh TIMEOUT 240)
# The served profiles holding every option the program accepts bring a real tunnel up.
add_e2e_test(NAME test_real_tunnel_allowlisted_profile
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_real_tunnel_smoke.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/data/allowlisted-profile/client.ovpn TIMEOUT 180)
add_e2e_test(NAME test_real_tunnel_allowlisted_alternatives
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_real_tunnel_smoke.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/data/allowlisted-profile/alternatives.ovpn
    ${CMAKE_CURRENT_SOURCE_DIR}/data/allowlisted-profile/server-extra.conf TIMEOUT 180)
add_e2e_test(NAME test_netlab_teardown COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_netlab_teardown.sh
    TIMEOUT 180)

# The real PellucorViewer driven as a user drives it (xdotool under Xvfb) against the region service,
# each test in namespaces of its own on its own loopback address (127.6.<n>.x). One at a time: each
# holds a display and the tunnel verification's fixed waits, which a busy machine stretches.
if(TARGET PellucorViewer AND TARGET region-service)
    foreach(name test_e2e_session test_e2e_close_signs_out test_e2e_login_failures test_e2e_focus_readable
                 test_e2e_own_processes test_e2e_display_scales test_e2e_screen_reader test_e2e_keyboard_session)
        add_e2e_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}.sh
            $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 600)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK pellucor_viewer_e2e)
    endforeach()
endif()

# The whole session at 150 %: the clicks go through the scaled places.
if(TARGET PellucorViewer AND TARGET region-service)
    add_e2e_test(NAME test_e2e_session_150 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_session.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300
        ENVIRONMENT VS_SCREEN=2560x1440 VS_LOGPIXELS=144 VS_RUN_NAME=test_e2e_session_150)
    set_tests_properties(test_e2e_session_150 PROPERTIES RESOURCE_LOCK pellucor_viewer_e2e)
endif()

# The real program with Debian's real OpenVPN client inside scripts/netlab: the login brings a real
# tunnel up, the heartbeat's real ping watches it, the sign-out ends it; and scripts/demo --headless.
# screen_watch times a change of the window for the measurements.
if(TARGET PellucorViewer AND TARGET region-service)
    add_executable(screen_watch e2e/screen_watch.cpp)
    target_link_libraries(screen_watch PRIVATE Qt5::Gui pellucor_compile_options)
    add_e2e_test(NAME test_e2e_real_tunnel COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_real_tunnel.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> $<TARGET_FILE:screen_watch> TIMEOUT 360)
    add_e2e_test(NAME test_demo_headless COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_demo_headless.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 240)
    # The tunnel's server with a certificate of another CA: the real client refuses it.
    add_e2e_test(NAME test_e2e_vpn_wrong_ca COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_vpn_wrong_ca.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 240)
    # The tunnel's failures made to happen (OpenVPN killed, UDP dropped, a refused configuration, a
    # local network on the tunnel's): what the program says about each.
    add_e2e_test(NAME test_e2e_tunnel_diagnoses COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_tunnel_diagnoses.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300)
    add_e2e_test(NAME test_e2e_tunnel_diagnoses_zh COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_tunnel_diagnoses.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300
        ENVIRONMENT VS_CHINESE=true VS_RUN_NAME=test_e2e_tunnel_diagnoses_zh)
    # The region service's failures made to happen at the login (stopped, its port dropped, a rogue and
    # an expired certificate, the account refused): what the login tab and PLR.log say about each.
    add_e2e_test(NAME test_e2e_service_diagnoses COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_service_diagnoses.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300)
    add_e2e_test(NAME test_e2e_service_diagnoses_zh COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_service_diagnoses.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300
        ENVIRONMENT VS_CHINESE=true VS_RUN_NAME=test_e2e_service_diagnoses_zh)
    # Behind a company proxy (squid with Basic authentication, direct connections dropped by nft).
    add_e2e_test(NAME test_e2e_proxy COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_proxy.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 300)
    set_tests_properties(test_e2e_real_tunnel test_demo_headless test_e2e_vpn_wrong_ca test_e2e_proxy
        test_e2e_tunnel_diagnoses test_e2e_tunnel_diagnoses_zh test_e2e_service_diagnoses
        test_e2e_service_diagnoses_zh PROPERTIES
        RESOURCE_LOCK pellucor_viewer_e2e)
endif()

# The window paints while a step waits; clicks and a close request made meanwhile wait for the step.
if(TARGET PellucorViewer AND TARGET region-service AND TARGET screen_watch)
    add_e2e_test(NAME test_e2e_held_input COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_held_input.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> $<TARGET_FILE:screen_watch> TIMEOUT 240)
    add_e2e_test(NAME test_e2e_close_during_login
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_close_during_login.sh
        $<TARGET_FILE:PellucorViewer> $<TARGET_FILE:region-service> TIMEOUT 240)
    set_tests_properties(test_e2e_held_input test_e2e_close_during_login PROPERTIES
        RESOURCE_LOCK pellucor_viewer_e2e)
endif()

# The Windows program (scripts/windows-build) under Wine: the same end-to-end tests with
# PellucorViewer.exe and the real OpenVPN for Windows against scripts/netlab's server, its installer,
# and the guard that keeps Wine's sockets in the test's namespace.
set(PELLUCOR_WINDOWS_VIEWER "" CACHE FILEPATH "PellucorViewer.exe in its install folder, for the tests under Wine")
if(PELLUCOR_WINDOWS_VIEWER AND TARGET region-service)
    # The program refuses to run from a folder others may change, and Wine cannot show /tmp's sticky
    # bit (it reports the folder writable by Everyone): the tests' install roots lie in a folder of
    # the build instead (viewer_support.sh, VS_WORK_BASE).
    set(windows_e2e_work ${CMAKE_BINARY_DIR}/windows-e2e-work)
    file(MAKE_DIRECTORY ${windows_e2e_work})
    set(wine_environment PELLUCOR_WINE_LOADER=/usr/lib/wine/wine64 PELLUCOR_WINESERVER=/usr/lib/wine/wineserver
        VS_WORK_BASE=${windows_e2e_work})
    foreach(name test_e2e_session test_e2e_close_signs_out test_e2e_login_failures test_e2e_close_during_login
                 test_e2e_vpn_wrong_ca test_e2e_keyboard_session test_e2e_proxy
                 test_e2e_tunnel_diagnoses test_e2e_service_diagnoses)
        add_e2e_test(NAME ${name}_windows COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}.sh
            ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 480 ENVIRONMENT ${wine_environment})
    endforeach()
    # Windows holds the input of a waiting step in its own message queue: the same held-input test.
    add_e2e_test(NAME test_e2e_held_input_windows COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_held_input.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> $<TARGET_FILE:screen_watch> TIMEOUT 480
        ENVIRONMENT ${wine_environment})
    # At the display settings Windows users have: the window whole on screen, scaled; and a whole
    # session at 150 %, its clicks at the scaled places.
    add_e2e_test(NAME test_e2e_display_scales_windows COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_display_scales.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 900 ENVIRONMENT ${wine_environment})
    add_e2e_test(NAME test_e2e_session_windows_150 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_e2e_session.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 480
        ENVIRONMENT ${wine_environment} VS_SCREEN=2560x1440 VS_LOGPIXELS=144 VS_RUN_NAME=test_e2e_session_windows_150)
    add_e2e_test(NAME test_windows_installer COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_installer.sh
        ${PELLUCOR_WINDOWS_VIEWER} TIMEOUT 480 ENVIRONMENT ${wine_environment})
    # Upgrades and downgrades with both packages, against a second build with a higher version
    # (scripts/test makes it: PELLUCOR_VERSION, PELLUCOR_WINDOWS_APP_BUILD_DIR of scripts/windows-build).
    set(PELLUCOR_WINDOWS_NEXT_BUILD "" CACHE PATH "A scripts/windows-build folder of a higher version, for the upgrade test")
    if(PELLUCOR_WINDOWS_NEXT_BUILD)
        add_e2e_test(NAME test_windows_upgrade COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_upgrade.sh
            ${PELLUCOR_WINDOWS_VIEWER} ${PELLUCOR_WINDOWS_NEXT_BUILD} TIMEOUT 480 ENVIRONMENT ${wine_environment})
        list(APPEND windows_e2e test_windows_upgrade)
        # A login before an MSI upgrade, and one from the remembered account after it.
        add_e2e_test(NAME test_windows_msi_session COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_msi_session.sh
            ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 420
            ENVIRONMENT ${wine_environment} PELLUCOR_WINDOWS_NEXT_BUILD=${PELLUCOR_WINDOWS_NEXT_BUILD})
        list(APPEND windows_e2e test_windows_msi_session)
    endif()
    # Every PE file and both packages signed with a throwaway CA, verified, and a changed byte caught.
    add_e2e_test(NAME test_windows_signing COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_signing.sh
        ${PELLUCOR_WINDOWS_VIEWER} TIMEOUT 300 ENVIRONMENT ${wine_environment})
    list(APPEND windows_e2e test_windows_signing)
    # Each machine policy set in Wine's registry, and the same session without it.
    add_e2e_test(NAME test_windows_policy COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_policy.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 420 ENVIRONMENT ${wine_environment})
    list(APPEND windows_e2e test_windows_policy)
    add_e2e_test(NAME test_windows_untrusted_environment
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_untrusted_environment.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 300 ENVIRONMENT ${wine_environment})
    # Only its own processes, its files beside its executable, a close that a launched tool cannot hold.
    add_e2e_test(NAME test_windows_own_processes COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_own_processes.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 420 ENVIRONMENT ${wine_environment})
    # A pushed "verb 11" taken by the real OpenVPN for Windows, and not with the program's options.
    add_e2e_test(NAME test_windows_hostile_push COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_hostile_push.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:print_openvpn_own_options> TIMEOUT 180
        ENVIRONMENT ${wine_environment})
    # What the elevated program trusts: names taken first, the user's classes, the tools' environment,
    # folders Everyone may write.
    add_e2e_test(NAME test_windows_trust COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows_trust.sh
        ${PELLUCOR_WINDOWS_VIEWER} $<TARGET_FILE:region-service> TIMEOUT 360 ENVIRONMENT ${wine_environment})
    add_e2e_test(NAME test_wine_outside_server COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_wine_outside_server.sh
        TIMEOUT 120 ENVIRONMENT ${wine_environment})
    add_e2e_test(NAME test_wine_session_failures COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_wine_session_failures.sh
        TIMEOUT 60)
    list(APPEND windows_e2e test_e2e_session_windows test_e2e_close_signs_out_windows test_e2e_login_failures_windows
        test_e2e_close_during_login_windows test_e2e_held_input_windows test_e2e_vpn_wrong_ca_windows
        test_e2e_keyboard_session_windows test_e2e_proxy_windows
        test_e2e_tunnel_diagnoses_windows test_e2e_service_diagnoses_windows
        test_windows_installer test_windows_untrusted_environment test_e2e_display_scales_windows
        test_e2e_session_windows_150 test_windows_own_processes test_windows_trust)
    set_tests_properties(${windows_e2e} PROPERTIES RESOURCE_LOCK pellucor_viewer_e2e)
    set_property(TEST ${windows_e2e} test_wine_outside_server test_wine_session_failures test_windows_hostile_push
        APPEND PROPERTY LABELS windows)
endif()

# What a tunnel server can push (tests/data/hostile-pushes) happens with Debian's real OpenVPN, and
# does not with the options the program puts ahead of the served configuration.
add_executable(print_openvpn_own_options e2e/print_openvpn_own_options.cpp)
target_link_libraries(print_openvpn_own_options PRIVATE pellucor_tunnel_core pellucor_compile_options)
add_e2e_test(NAME test_hostile_pushes
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_hostile_pushes.sh $<TARGET_FILE:print_openvpn_own_options>
    TIMEOUT 300)
# The same for a pushed "verb 11" while traffic flows through a real tunnel of scripts/netlab: key
# lines and a log growing with the traffic without them, a log that stays small with them.
add_e2e_test(NAME test_hostile_push_traffic
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_hostile_push_traffic.sh $<TARGET_FILE:print_openvpn_own_options>
    TIMEOUT 180)
