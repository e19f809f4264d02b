# cmake -DSOURCE=<file>[|<file>...] -DDESTINATION=<folder> [-DRENAME=<name>] -P copy_into_bundle.cmake
# Copies each SOURCE into DESTINATION (under RENAME, for a single file). A
# missing source stops the build: a bundle without it would not work.
string(REPLACE "|" ";" sources "${SOURCE}")
if(NOT sources)
  message(FATAL_ERROR "copy_into_bundle: nothing to copy into ${DESTINATION}")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")
foreach(source IN LISTS sources)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "copy_into_bundle: ${source} does not exist")
  endif()
  if(DEFINED RENAME AND NOT RENAME STREQUAL "")
    configure_file("${source}" "${DESTINATION}/${RENAME}" COPYONLY)
  else()
    file(COPY "${source}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
