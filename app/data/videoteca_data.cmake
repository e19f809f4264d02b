# The built-in curriculum video table, a JSON resource of AppCore. The table
# in the source tree has the full shape but no videos; a build that has the
# full table gives it here and it is checked before it is built in:
#   cmake -DPLUMARIS_VIDEOTECA_TABLE=/path/to/videoteca_completa.json ...
set(PLUMARIS_VIDEOTECA_TABLE "" CACHE FILEPATH
  "Full curriculum video table (JSON) to build in instead of the table without videos")
set(videoteca_checker ${PROJECT_SOURCE_DIR}/scripts/check_videoteca_table.py)
if(PLUMARIS_VIDEOTECA_TABLE)
  if(NOT EXISTS "${PLUMARIS_VIDEOTECA_TABLE}")
    message(FATAL_ERROR "PLUMARIS_VIDEOTECA_TABLE: no file at ${PLUMARIS_VIDEOTECA_TABLE}")
  endif()
  execute_process(COMMAND /usr/bin/python3 ${videoteca_checker} ${PLUMARIS_VIDEOTECA_TABLE}
    RESULT_VARIABLE videoteca_check OUTPUT_VARIABLE videoteca_report ERROR_VARIABLE videoteca_report)
  if(NOT videoteca_check EQUAL 0)
    message(FATAL_ERROR "PLUMARIS_VIDEOTECA_TABLE departs from the video table's shape:\n${videoteca_report}")
  endif()
  set(videoteca_table ${PLUMARIS_VIDEOTECA_TABLE})
else()
  set(videoteca_table ${CMAKE_CURRENT_SOURCE_DIR}/data/videoteca_app_data.json)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${videoteca_checker})
configure_file(${videoteca_table} ${CMAKE_CURRENT_BINARY_DIR}/data/videoteca_app_data.json COPYONLY)
target_sources(AppCore PRIVATE data/app_data.cpp data/app_data.h)
qt_add_resources(AppCore videoteca_app_data PREFIX /videoteca BASE ${CMAKE_CURRENT_BINARY_DIR}/data
  FILES ${CMAKE_CURRENT_BINARY_DIR}/data/videoteca_app_data.json)
