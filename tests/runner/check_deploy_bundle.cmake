# cmake -DSCRIPT=<deploy_bundle.cmake> -DWORK=<empty folder> -P check_deploy_bundle.cmake
# The macOS install's last step, run here with stand-ins for Qt's
# deployment tool and for codesign that note how they were called: the
# tool hears of App and both engine libraries, every nested framework and
# library is signed before the bundle, the bundle last with the
# entitlements, and the hardened runtime comes only with a real identity.
file(REMOVE_RECURSE "${WORK}")
set(log "${WORK}/calls.log")

file(WRITE "${WORK}/tools/macdeployqt" "#!/bin/sh
echo \"macdeployqt $*\" >> '${log}'
# What the tool adds: a Qt framework and a plug-in.
mkdir -p \"$1/Contents/Frameworks/QtCore.framework/Versions/A\" \"$1/Contents/PlugIns/platforms\"
touch \"$1/Contents/Frameworks/QtCore.framework/Versions/A/QtCore\" \"$1/Contents/PlugIns/platforms/libqcocoa.dylib\"
")
file(WRITE "${WORK}/tools/codesign" "#!/bin/sh\necho \"codesign $*\" >> '${log}'\n")
file(CHMOD "${WORK}/tools/macdeployqt" "${WORK}/tools/codesign" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(deploy identity)
  set(bundle "${WORK}/Q.app")
  file(REMOVE_RECURSE "${bundle}")
  file(REMOVE "${log}")
  file(MAKE_DIRECTORY "${bundle}/Contents/MacOS" "${bundle}/Contents/Frameworks" "${WORK}/libs")
  foreach(f MacOS/PlumarisRunner Frameworks/libApp.dylib Frameworks/libPlumarisEngine.dylib
            Frameworks/libPlumarisChannels.dylib)
    file(TOUCH "${bundle}/Contents/${f}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPLUMARIS_BUNDLE=${bundle}
      -DPLUMARIS_MACDEPLOYQT=${WORK}/tools/macdeployqt "-DPLUMARIS_LIBRARY_DIRS=${WORK}/libs;${WORK}/none"
      "-DPLUMARIS_CODESIGN_IDENTITY=${identity}" -DPLUMARIS_ENTITLEMENTS=${WORK}/Release.entitlements
      -DCODESIGN=${WORK}/tools/codesign -P "${SCRIPT}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deploy failed: ${out}")
  endif()
  file(STRINGS "${log}" calls)
  set(calls "${calls}" PARENT_SCOPE)
endfunction()

function(expect condition what)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n  message(FATAL_ERROR [[${what}:\n${calls}]])\nendif()")
endfunction()

deploy("-")
list(LENGTH calls count)
expect("count EQUAL 7" "one deployment and six signatures")
list(GET calls 0 first)
set(b "${WORK}/Q.app")
expect("first STREQUAL \"macdeployqt ${b} -always-overwrite -verbose=1 -executable=${b}/Contents/Frameworks/libApp.dylib -executable=${b}/Contents/Frameworks/libPlumarisChannels.dylib -executable=${b}/Contents/Frameworks/libPlumarisEngine.dylib -libpath=${WORK}/libs\"" "the tool first, told of App and the engine")
list(GET calls -1 last)
expect("last STREQUAL \"codesign --force --timestamp=none --sign - --entitlements ${WORK}/Release.entitlements ${b}\"" "the bundle signed last")
foreach(nested Frameworks/QtCore.framework Frameworks/libApp.dylib Frameworks/libPlumarisEngine.dylib
               Frameworks/libPlumarisChannels.dylib PlugIns/platforms/libqcocoa.dylib)
  list(FIND calls "codesign --force --timestamp=none --sign - ${b}/Contents/${nested}" at)
  expect("at GREATER 0" "${nested} signed before the bundle, ad hoc without the hardened runtime")
endforeach()

deploy("Developer ID Application: Escuela (TEAM123456)")
list(GET calls -1 last)
expect("last MATCHES \"--options runtime --entitlements\"" "the hardened runtime with a real identity")
list(FIND calls "codesign --force --timestamp=none --sign Developer ID Application: Escuela (TEAM123456) --options runtime ${b}/Contents/Frameworks/libApp.dylib" at)
expect("at GREATER 0" "nested code under the same identity")

# A bundle without App and the engine is not deployed.
file(REMOVE_RECURSE "${WORK}/Empty.app")
file(MAKE_DIRECTORY "${WORK}/Empty.app/Contents/Frameworks")
execute_process(COMMAND ${CMAKE_COMMAND} -DPLUMARIS_BUNDLE=${WORK}/Empty.app
    -DPLUMARIS_MACDEPLOYQT=${WORK}/tools/macdeployqt -DPLUMARIS_CODESIGN_IDENTITY=-
    -DPLUMARIS_ENTITLEMENTS=${WORK}/Release.entitlements -DCODESIGN=${WORK}/tools/codesign -P "${SCRIPT}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "a bundle without App was deployed")
endif()
message(STATUS "ok")
