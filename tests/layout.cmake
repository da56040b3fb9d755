# The main window layout, its text tables and the start-up decoration (offscreen).
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_unit_test(NAME test_layout
    SOURCES gui/test_layout.cpp gui/layout_window.h
    LIBS pellucor_app pellucor_device_models pellucor_test_support Qt5::Test
    LABELS gui layout)
target_include_directories(test_layout PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)
target_compile_definitions(test_layout PRIVATE PELLUCOR_PARAMETER_DIR="${PROJECT_SOURCE_DIR}/Parameter")

add_unit_test(NAME test_language_tables
    SOURCES gui/test_language_tables.cpp gui/layout_window.h
    LIBS pellucor_app pellucor_test_support Qt5::Test
    LABELS gui layout)
target_include_directories(test_language_tables PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)

# Not a test: shows the window for scripts/screenshot-window.
add_executable(screenshot_window gui/screenshot_window.cpp gui/layout_window.h)
target_include_directories(screenshot_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)
target_link_libraries(screenshot_window PRIVATE pellucor_app pellucor_test_support Qt5::Test pellucor_compile_options)

add_unit_test(NAME test_readable_controls
    SOURCES gui/test_readable_controls.cpp gui/layout_window.h
    LIBS pellucor_app pellucor_test_support Qt5::Test
    LABELS gui layout)
target_include_directories(test_readable_controls PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)

# The window at 100 % to 200 % display scale in both languages: texts whole, pictures sharp.
add_unit_test(NAME test_display_scales
    SOURCES gui/test_display_scales.cpp gui/layout_window.h
    LIBS pellucor_app pellucor_devices pellucor_tunnel pellucor_test_support Qt5::GuiPrivate Qt5::Test
    LABELS gui layout)
target_include_directories(test_display_scales PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)
target_compile_definitions(test_display_scales PRIVATE PELLUCOR_PARAMETER_DIR="${PROJECT_SOURCE_DIR}/Parameter")
