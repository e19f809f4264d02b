# The macOS install (cmake --install <build> --prefix <folder>):
#
#   <prefix>/PlumarisRunner.app/Contents/MacOS/PlumarisRunner
#                              /Frameworks/libApp.dylib, libPlumarisEngine.dylib,
#                                          libPlumarisChannels.dylib, Qt and the
#                                          other libraries (macdeployqt)
#                              /PlugIns/   Qt's plug-ins (macdeployqt)
#                              /Resources/ the icon, assets/.env, fonts/
#
# The bundle the build made is copied whole, then App and the engine's
# libraries are installed over their copies so they carry their install
# rpath (each other, beside them) in place of the build tree's; then Qt's
# deployment tool and the signature (deploy_bundle.cmake). Included at the
# end of the top folder (App is defined after the runner).

set_target_properties(App PlumarisEngine PlumarisChannels PROPERTIES INSTALL_RPATH "@loader_path")
install(TARGETS PlumarisRunner BUNDLE DESTINATION .)
install(TARGETS App PlumarisEngine PlumarisChannels LIBRARY DESTINATION PlumarisRunner.app/Contents/Frameworks)

find_program(PLUMARIS_MACDEPLOYQT macdeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
# Where the libraries outside Qt live, for references the tool must resolve.
pkg_get_variable(plumaris_xlsxwriter_libdir xlsxwriter libdir)
pkg_get_variable(plumaris_libzip_libdir libzip libdir)
install(CODE "
  set(PLUMARIS_BUNDLE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/PlumarisRunner.app\")
  set(PLUMARIS_MACDEPLOYQT [[${PLUMARIS_MACDEPLOYQT}]])
  set(PLUMARIS_LIBRARY_DIRS [[$<TARGET_FILE_DIR:QCoro6::Core>;$<TARGET_FILE_DIR:Qt6Keychain::Qt6Keychain>;${plumaris_xlsxwriter_libdir};${plumaris_libzip_libdir}]])
  set(PLUMARIS_CODESIGN_IDENTITY [[${PLUMARIS_CODESIGN_IDENTITY}]])
  set(PLUMARIS_ENTITLEMENTS [[${PLUMARIS_BUNDLE_ENTITLEMENTS}]])
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/deploy_bundle.cmake)
