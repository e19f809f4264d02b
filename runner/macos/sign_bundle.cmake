# cmake -DBUNDLE=<.app> -DIDENTITY=<identity> -DENTITLEMENTS=<file> [-DCODESIGN=<tool>] -P sign_bundle.cmake
# (or include()d with those variables set)
#
# Signs the bundle from the inside out, as the system checks it: every
# framework and library in Contents/Frameworks and Contents/PlugIns first,
# then the bundle itself with the entitlements. The hardened runtime goes
# only with a real identity: an ad hoc signature ("-") has no team, and the
# runtime's library check would refuse to load App and the engine, signed
# ad hoc as well. A real identity signs everything with one team, which
# the check accepts and notarisation requires.
foreach(required BUNDLE IDENTITY ENTITLEMENTS)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "sign_bundle: ${required} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${BUNDLE}/Contents")
  message(FATAL_ERROR "sign_bundle: ${BUNDLE} is no bundle")
endif()
if(NOT DEFINED CODESIGN OR CODESIGN STREQUAL "")
  set(CODESIGN codesign)
endif()

set(options --force --timestamp=none --sign "${IDENTITY}")
if(NOT IDENTITY STREQUAL "-")
  list(APPEND options --options runtime)
endif()

function(plumaris_sign)
  execute_process(COMMAND "${CODESIGN}" ${options} ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sign_bundle: ${CODESIGN} failed on ${ARGN}")
  endif()
endfunction()

# Libraries inside a framework are signed with the framework.
set(nested "")
foreach(folder Frameworks PlugIns)
  if(IS_DIRECTORY "${BUNDLE}/Contents/${folder}")
    file(GLOB_RECURSE libraries LIST_DIRECTORIES false "${BUNDLE}/Contents/${folder}/*.dylib")
    foreach(library IN LISTS libraries)
      if(NOT library MATCHES "\\.framework/")
        list(APPEND nested "${library}")
      endif()
    endforeach()
    file(GLOB frameworks LIST_DIRECTORIES true "${BUNDLE}/Contents/${folder}/*.framework")
    list(APPEND nested ${frameworks})
  endif()
endforeach()
list(SORT nested)
foreach(item IN LISTS nested)
  plumaris_sign("${item}")
endforeach()
plumaris_sign(--entitlements "${ENTITLEMENTS}" "${BUNDLE}")
