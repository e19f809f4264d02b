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

# The linker. Every test program links the whole app statically, which
# the system's default linker takes a second or two for, about 130 times in
# a test build; mold or lld (Debian's mold and lld packages) take a fraction
# of that. The first one the compiler accepts is used; without either the
# default stays. PLUMARIS_LINKER names one ("default" keeps the compiler's
# own).
set(PLUMARIS_LINKER "auto" CACHE STRING "Linker to link with: auto (mold, then lld), mold, lld, gold, bfd or default")
if(NOT PLUMARIS_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  if(PLUMARIS_LINKER STREQUAL "auto")
    set(plumaris_linkers mold lld)
  else()
    set(plumaris_linkers ${PLUMARIS_LINKER})
  endif()
  foreach(plumaris_ld ${plumaris_linkers})
    check_linker_flag(CXX "-fuse-ld=${plumaris_ld}" PLUMARIS_LINKER_${plumaris_ld}_WORKS)
    if(PLUMARIS_LINKER_${plumaris_ld}_WORKS)
      add_link_options("-fuse-ld=${plumaris_ld}")
      break()
    elseif(NOT PLUMARIS_LINKER STREQUAL "auto")
      message(FATAL_ERROR "PLUMARIS_LINKER is ${PLUMARIS_LINKER}, which the compiler cannot link with.")
    endif()
  endforeach()
endif()

# Precompiled headers: Qt's, the JSON library's and the coroutine library's
# headers are most of what each source file compiles, so each library
# compiles them once, and the test programs share one compiled copy per kind
# of test (see plumaris_test). ccache does not cache a compile that uses a
# precompiled header unless told to overlook its checks, so a build through
# ccache leaves them off by default.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(plumaris_pch_default OFF)
else()
  set(plumaris_pch_default ON)
endif()
option(PLUMARIS_PRECOMPILED_HEADERS "Precompile the headers of Qt and the libraries" ${plumaris_pch_default})

set(PLUMARIS_PCH_STD <algorithm> <array> <chrono> <cmath> <exception> <functional> <map> <memory> <optional>
  <stdexcept> <string> <utility> <vector>)
set(PLUMARIS_PCH_CORE <QByteArray> <QDate> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(PLUMARIS_PCH_RECORD <nlohmann/json.hpp> <qcoro/qcorotask.h>)
set(PLUMARIS_PCH_GUI <QColor> <QFont> <QImage>)
set(PLUMARIS_PCH_WIDGETS <QApplication> <QDialog> <QEvent> <QHBoxLayout> <QLabel> <QLineEdit> <QMouseEvent>
  <QPainter> <QPushButton> <QScrollArea> <QVBoxLayout> <QWidget>)

# Precompiles the header lists named (STD, CORE, RECORD, GUI, WIDGETS)
# and the headers given as <name> for one target of the project's
# own, with that target's own flags.
function(plumaris_precompile target)
  if(NOT PLUMARIS_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers)
  foreach(part ${ARGN})
    if(part MATCHES "^<")
      list(APPEND headers ${part})
    else()
      list(APPEND headers ${PLUMARIS_PCH_${part}})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# A compiled header is only used with the flags, definitions and kind of
# code (-fPIE for a program) it was compiled with, and plumaris_defaults'
# definitions are each target's own; so each kind of test has a program of
# its own that compiles it with the libraries of that kind and nothing else,
# and the tests reuse it. GCC refuses one that does not match
# (-Winvalid-pch, an error under PLUMARIS_WERROR). QtTest stays out of it:
# it defines each test's own folder (for QFINDTESTDATA), which differs from
# folder to folder, and a definition given when the header was compiled
# must be given alike wherever it is used.
function(plumaris_test_pch target kind)
  if(NOT PLUMARIS_PRECOMPILED_HEADERS)
    return()
  endif()
  set(provider plumaris_pch_${kind})
  if(NOT TARGET ${provider})
    if(kind STREQUAL "ui")
      set(libs AppUi PlumarisPluginHosts)
      set(parts STD CORE RECORD GUI WIDGETS <QTemporaryDir>)
    elseif(kind STREQUAL "core_hosts")
      set(libs AppCore PlumarisPluginHosts)
      set(parts STD CORE RECORD GUI <QTemporaryDir>)
    else()
      set(libs AppCore)
      set(parts STD CORE RECORD GUI <QTemporaryDir>)
    endif()
    set(main ${CMAKE_BINARY_DIR}/pch/${provider}.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
    add_executable(${provider} EXCLUDE_FROM_ALL ${main})
    plumaris_defaults(${provider})
    set_target_properties(${provider} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${provider} PRIVATE ${libs})
    plumaris_precompile(${provider} ${parts})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${provider})
  # A test's own moc output is included by its source; the file AUTOMOC
  # compiles besides is all but empty, and loading the header there would
  # cost more than the file.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# A program of the tests' build that is not a test (a renderer, a
# benchmark) shares the compiled headers of its kind of test when the tests
# are built.
function(plumaris_share_test_pch target kind)
  if(TARGET plumaris_pch_${kind})
    plumaris_test_pch(${target} ${kind})
  endif()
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
  # The tests of the screens, and those of the class record with and without
  # the plug-in hosts (which bring QtWidgets in), share compiled headers.
  if("AppUi" IN_LIST T_LIBS)
    plumaris_test_pch(${name} ui)
  elseif("AppCore" IN_LIST T_LIBS AND "PlumarisPluginHosts" IN_LIST T_LIBS)
    plumaris_test_pch(${name} core_hosts)
  elseif("AppCore" IN_LIST T_LIBS)
    plumaris_test_pch(${name} core)
  endif()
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
