# Install-time half of macos_install.cmake, run inside cmake_install.cmake
# once the bundle is in place; or, for a check, in script mode:
#   cmake -DPLUMARIS_BUNDLE=<.app> -DPLUMARIS_MACDEPLOYQT=<tool> -DPLUMARIS_LIBRARY_DIRS=<a;b>
#         -DPLUMARIS_CODESIGN_IDENTITY=<identity> -DPLUMARIS_ENTITLEMENTS=<file> [-DCODESIGN=<tool>]
#         -P deploy_bundle.cmake
#
# Qt's deployment tool copies into the bundle what its code needs beyond the
# system: the Qt frameworks and the plug-ins they load (the Cocoa platform,
# image formats, TLS, multimedia, SVG) and the other libraries (QCoro, the
# keychain, libxlsxwriter, libzip), and points every reference at the copies.
# App and the engine's libraries are not linked by the program, so each is
# named to the tool; the library folders let it resolve @rpath references.
# Changing the binaries breaks their signatures: the bundle is signed last.
foreach(required PLUMARIS_BUNDLE PLUMARIS_MACDEPLOYQT PLUMARIS_CODESIGN_IDENTITY PLUMARIS_ENTITLEMENTS)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "deploy_bundle: ${required} is not set")
  endif()
endforeach()

set(arguments "${PLUMARIS_BUNDLE}" -always-overwrite -verbose=1)
file(GLOB own_libraries "${PLUMARIS_BUNDLE}/Contents/Frameworks/*.dylib")
if(NOT own_libraries)
  message(FATAL_ERROR "deploy_bundle: ${PLUMARIS_BUNDLE}/Contents/Frameworks holds neither App nor the engine")
endif()
list(SORT own_libraries)
foreach(library IN LISTS own_libraries)
  list(APPEND arguments "-executable=${library}")
endforeach()
foreach(folder IN LISTS PLUMARIS_LIBRARY_DIRS)
  if(IS_DIRECTORY "${folder}")
    list(APPEND arguments "-libpath=${folder}")
  endif()
endforeach()
message(STATUS "Deploying Qt and the libraries into ${PLUMARIS_BUNDLE}")
execute_process(COMMAND "${PLUMARIS_MACDEPLOYQT}" ${arguments} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "deploy_bundle: ${PLUMARIS_MACDEPLOYQT} failed (${rc})")
endif()

set(BUNDLE "${PLUMARIS_BUNDLE}")
set(IDENTITY "${PLUMARIS_CODESIGN_IDENTITY}")
set(ENTITLEMENTS "${PLUMARIS_ENTITLEMENTS}")
include("${CMAKE_CURRENT_LIST_DIR}/sign_bundle.cmake")
