# cmake -DSOURCE=<file> -DDESTINATION=<folder> -P copy_into_bundle.cmake
# Copies SOURCE into DESTINATION when it exists (App may not be built yet).
if(EXISTS "${SOURCE}")
  file(MAKE_DIRECTORY "${DESTINATION}")
  file(COPY "${SOURCE}" DESTINATION "${DESTINATION}")
endif()
