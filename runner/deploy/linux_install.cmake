# The Linux install (cmake --install <build> [--prefix <folder>]):
#
#   <prefix>/lib/<identifier>/PlumarisRunner   the program, with App and the
#                             libApp.so ...    engine beside it (where the
#                                              engine looks for App)
#   <prefix>/lib/<identifier>/assets/.env      the deployment settings
#   <prefix>/lib/<identifier>/fonts/           the fonts, for a machine without
#                                              Debian's font packages
#   <prefix>/bin/quenda-nem                    a link to the program
#   <prefix>/share/applications/<identifier>.desktop
#
# The .env is the file given at configure time (PLUMARIS_ENV_FILE); without
# one the install stops, since the program cannot start without it.
# Included at the end of the top folder (App is defined after the runner).

include(${CMAKE_CURRENT_LIST_DIR}/deploy_assets.cmake)
set(PLUMARIS_APP_DIR lib/${PLUMARIS_BUNDLE_IDENTIFIER})
# Without a fonts folder, the install takes Debian's.
set(PLUMARIS_SYSTEM_FONT_DIRS
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
  /usr/share/fonts/truetype/roboto/hinted
  /usr/share/fonts/truetype/material-design-icons-iconfont
  /usr/share/fonts/truetype/noto)

# The .env first: without one the install stops before it copies anything.
install(CODE "
  set(PLUMARIS_DEPLOY_DIR [[${CMAKE_CURRENT_LIST_DIR}]])
  set(PLUMARIS_CONFIGURED_ENV_FILE [[${PLUMARIS_ENV_FILE}]])
  set(PLUMARIS_APP_DIR [[${PLUMARIS_APP_DIR}]])
  set(PLUMARIS_BUNDLE_IDENTIFIER [[${PLUMARIS_BUNDLE_IDENTIFIER}]])
  set(PLUMARIS_URL_SCHEME [[${PLUMARIS_URL_SCHEME}]])
  set(PLUMARIS_DESKTOP_TEMPLATE [[${PROJECT_SOURCE_DIR}/runner/linux/plumaris.desktop.in]])
  set(PLUMARIS_STAGING_DIR [[${CMAKE_BINARY_DIR}/runner/install]])
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_assets.cmake)

set_target_properties(PlumarisRunner App PlumarisEngine PlumarisChannels PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS PlumarisRunner RUNTIME DESTINATION ${PLUMARIS_APP_DIR})
install(TARGETS App PlumarisEngine PlumarisChannels LIBRARY DESTINATION ${PLUMARIS_APP_DIR})

plumaris_collect_fonts(fonts missing_fonts ${PLUMARIS_FONTS_DIR} ${PLUMARIS_SYSTEM_FONT_DIRS})
if(missing_fonts)
  message(WARNING "The install carries no ${missing_fonts}: set PLUMARIS_FONTS_DIR to a folder that has them")
endif()
if(fonts)
  install(FILES ${fonts} DESTINATION ${PLUMARIS_APP_DIR}/fonts)
endif()

