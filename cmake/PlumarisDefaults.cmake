# Applied to every target of the project's own code (never to third-party code).
function(plumaris_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)
endfunction()

# A QtTest executable registered with ctest, run on the offscreen platform.
# plumaris_test(NAME SOURCES a.cpp b.cpp LIBS x y)
function(plumaris_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  plumaris_defaults(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLUMARIS_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLUMARIS_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENV}"
    TIMEOUT 300)
endfunction()
