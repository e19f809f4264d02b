# Install-time half of linux_install.cmake: the .env, the desktop entry and
# the link in bin. Runs inside cmake_install.cmake, so CMAKE_INSTALL_PREFIX
# is the prefix given to cmake --install.
include(${PLUMARIS_DEPLOY_DIR}/deploy_assets.cmake)

# A build configured without a .env may take one from PLUMARIS_ENV_FILE in
# the environment (the same override the program honours at run time); one
# given at configure time always wins.
set(env_file "${PLUMARIS_CONFIGURED_ENV_FILE}")
if(env_file STREQUAL "" AND DEFINED ENV{PLUMARIS_ENV_FILE})
  set(env_file "$ENV{PLUMARIS_ENV_FILE}")
endif()
plumaris_check_env_file("${env_file}" problem)
if(problem)
  message(FATAL_ERROR "Not installed: ${problem}; the program cannot start without its backend settings. "
                      "Configure with -DPLUMARIS_ENV_FILE=<path to the .env>.")
endif()

set(app_dir "${CMAKE_INSTALL_PREFIX}/${PLUMARIS_APP_DIR}")
file(INSTALL DESTINATION "${app_dir}/assets" TYPE FILE RENAME .env
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${env_file}")

# Exec names the installed program itself, wherever the prefix is.
set(PLUMARIS_RUNNER_EXEC "${app_dir}/PlumarisRunner")
configure_file("${PLUMARIS_DESKTOP_TEMPLATE}" "${PLUMARIS_STAGING_DIR}/${PLUMARIS_BUNDLE_IDENTIFIER}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${PLUMARIS_STAGING_DIR}/${PLUMARIS_BUNDLE_IDENTIFIER}.desktop")

set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/quenda-nem")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
file(REMOVE "${link}")
file(CREATE_LINK "../${PLUMARIS_APP_DIR}/PlumarisRunner" "${link}" SYMBOLIC)
message(STATUS "Installing: ${link} -> ../${PLUMARIS_APP_DIR}/PlumarisRunner")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/quenda-nem")
