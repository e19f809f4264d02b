# How long ctest lets one test program run before it calls it hung. A test
# waits on conditions, so this costs nothing when it passes; it is set for
# the sanitizer build on a machine loaded several times over, where a
# program with a few hundred requests to the local cloud takes minutes.
set(PLUMARIS_TEST_TIMEOUT 1500)

# Applied to every target of the project's own code (never to third-party code).
# Warnings stop the build only with PLUMARIS_WERROR, in the project's own test
# builds: another compiler or optimisation level finds warnings of its own,
# and a user's or a packager's build must not fail on one.
function(plumaris_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PLUMARIS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)
endfunction()

# A QtTest executable registered with ctest, run on the offscreen platform.
#   plumaris_test(NAME SOURCES a.cpp ... [LIBS x ...] [TZ zone] [CLOUD] [ENV VAR=value ...])
# Every test sees tests/ on its include path (the shared fixtures). TZ runs it
# in that time zone. CLOUD builds the local cloud first and gives its path as
# PLUMARIS_LOCALCLOUD (and PLUMARIS_SAMPLES_DIR for its sample files). A
# missing source file or library fails at configure or build time: nothing
# here is optional.
function(plumaris_test name)
  cmake_parse_arguments(T "CLOUD" "TZ" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  plumaris_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen;PLUMARIS_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLUMARIS_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_TZ)
    list(APPEND env "TZ=${T_TZ}")
  endif()
  if(T_CLOUD)
    add_dependencies(${name} plumaris-localcloud)
    target_compile_definitions(${name} PRIVATE
      PLUMARIS_LOCALCLOUD="$<TARGET_FILE:plumaris-localcloud>"
      PLUMARIS_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/localcloud/samples")
  endif()
  list(APPEND env ${T_ENV})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${PLUMARIS_TEST_TIMEOUT})
endfunction()
