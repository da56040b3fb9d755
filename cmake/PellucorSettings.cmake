# One target carries the compiler settings every library, program and test of the project shares.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(pellucor_compile_options INTERFACE)
target_compile_options(pellucor_compile_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${PELLUCOR_WERROR}>>:-Werror>
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8 /permissive->
    $<$<AND:$<CXX_COMPILER_ID:MSVC>,$<BOOL:${PELLUCOR_WERROR}>>:/WX>)
target_compile_definitions(pellucor_compile_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00
    $<$<BOOL:${PELLUCOR_SANITIZE}>:_GLIBCXX_ASSERTIONS>
    $<$<BOOL:${PELLUCOR_SANITIZE}>:QT_FORCE_ASSERTS>)
if(PELLUCOR_SANITIZE)
    target_compile_options(pellucor_compile_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(pellucor_compile_options INTERFACE -fsanitize=address,undefined)
endif()

# add_unit_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# A QtTest (or plain) executable registered with CTest; GUI tests run offscreen. Each runs in a
# process namespace of its own, so that ending processes by image name never reaches another test.
function(add_unit_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pellucor_compile_options)
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/own-pid-ns $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLUCOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        LABELS "${T_LABELS}"
        TIMEOUT 300)
endfunction()
