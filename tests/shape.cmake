# The shape of the code, held by the build: which include may run where (tests/shape/). Fast, no
# network, no build products needed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The widget headers are what Qt installed in its QtWidgets include folder; the other modules' folders
# name the headers that widget-free code may use.
set(shape_widgets_folder ${Qt5Widgets_INCLUDE_DIRS})
list(FILTER shape_widgets_folder INCLUDE REGEX "/QtWidgets$")
set(shape_other_qt_folders ${Qt5Core_INCLUDE_DIRS} ${Qt5Gui_INCLUDE_DIRS} ${Qt5Network_INCLUDE_DIRS})
list(FILTER shape_other_qt_folders INCLUDE REGEX "/Qt(Core|Gui|Network)$")
list(REMOVE_DUPLICATES shape_other_qt_folders)
if(NOT shape_widgets_folder)
    message(FATAL_ERROR "shape checks: Qt Widgets' include folder not found in ${Qt5Widgets_INCLUDE_DIRS}")
endif()

add_test(NAME shape_widget_free_includes
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/shape/widget_free_includes.py ${PROJECT_SOURCE_DIR}
                 ${shape_widgets_folder} ${shape_other_qt_folders})
add_test(NAME shape_layer_includes COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/shape/layer_includes.py
                                           ${PROJECT_SOURCE_DIR})
# Each group of AppContext written only by its owner (the table in docs/architecture.md).
add_test(NAME shape_group_writers COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/shape/group_writers.py
                                          ${PROJECT_SOURCE_DIR})
# The checks themselves, on small trees that break each rule.
add_test(NAME shape_checks_self_test COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/shape/test_shape_checks.py)
set_tests_properties(shape_widget_free_includes shape_layer_includes shape_group_writers shape_checks_self_test PROPERTIES LABELS shape
                                                                                                    TIMEOUT 60)
