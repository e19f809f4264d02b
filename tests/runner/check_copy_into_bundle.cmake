# cmake -DSCRIPT=<copy_into_bundle.cmake> -DWORK=<empty folder> -P check_copy_into_bundle.cmake
# The bundle step's copy, run here as the macOS build runs it: several files
# into one folder, one file under a new name, and a missing file refused.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/in")
file(WRITE "${WORK}/in/settings.env" "SUPABASE_URL=http://127.0.0.1:9\n")
file(WRITE "${WORK}/in/Roboto-Regular.ttf" "r")
file(WRITE "${WORK}/in/MaterialIcons-Regular.ttf" "m")

function(run expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P "${SCRIPT}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "copy failed: ${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "copy of ${ARGN} succeeded")
  endif()
endfunction()

run(ON "-DSOURCE=${WORK}/in/Roboto-Regular.ttf|${WORK}/in/MaterialIcons-Regular.ttf"
       "-DDESTINATION=${WORK}/Q.app/Contents/Resources/fonts")
run(ON "-DSOURCE=${WORK}/in/settings.env" "-DDESTINATION=${WORK}/Q.app/Contents/Resources/assets" -DRENAME=.env)
foreach(f fonts/Roboto-Regular.ttf fonts/MaterialIcons-Regular.ttf assets/.env)
  if(NOT EXISTS "${WORK}/Q.app/Contents/Resources/${f}")
    message(FATAL_ERROR "missing from the bundle: ${f}")
  endif()
endforeach()
file(READ "${WORK}/Q.app/Contents/Resources/assets/.env" copied)
if(NOT copied STREQUAL "SUPABASE_URL=http://127.0.0.1:9\n")
  message(FATAL_ERROR "the .env changed on the way: ${copied}")
endif()
run(OFF "-DSOURCE=${WORK}/in/libApp.dylib" "-DDESTINATION=${WORK}/Q.app/Contents/Frameworks")
run(OFF "-DSOURCE=" "-DDESTINATION=${WORK}/Q.app/Contents/Resources/fonts")
message(STATUS "ok")
