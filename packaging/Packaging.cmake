# Desktop integration (menu entry, icons, manual page) and the Debian package.
# Included from the top-level CMakeLists.txt after the program's own install
# rule; every destination is relative, so `cmake --install --prefix P` puts the
# files under P and the package under /usr.
include(GNUInstallDirs)

set(KESTOVAN_EXE_NAME kestovan-theme)
set(KESTOVAN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KESTOVAN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Menu entry: named after the program, so Exec, Icon and the window class agree.
configure_file(${KESTOVAN_PACKAGING_DIR}/kestovan-theme.desktop.in
               ${KESTOVAN_PACKAGING_OUT}/${KESTOVAN_EXE_NAME}.desktop @ONLY)
install(FILES ${KESTOVAN_PACKAGING_OUT}/${KESTOVAN_EXE_NAME}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Program icon: the resource generator draws it in every hicolor size next to
# the other artwork (resources/gen), as part of building the program.
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/resources/gen/icon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${KESTOVAN_EXE_NAME}.png)
endforeach()

# The sample-kit maker, so a new user can try the editor without a kit:
# kestovan-sample-kit ~/kit && kestovan-theme --kit ~/kit
install(TARGETS kestovan-sample-kit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the version filled in, then compressed the way Debian keeps
# manual pages (gzip -9n: no name or time stamp, so the result is
# reproducible). Done while configuring, so any build target can be installed.
find_program(KESTOVAN_GZIP gzip)
foreach(page ${KESTOVAN_EXE_NAME} kestovan-sample-kit)
  configure_file(${KESTOVAN_PACKAGING_DIR}/${page}.1.in ${KESTOVAN_PACKAGING_OUT}/${page}.1 @ONLY)
  if(KESTOVAN_GZIP)
    execute_process(
      COMMAND ${KESTOVAN_GZIP} -9nc ${KESTOVAN_PACKAGING_OUT}/${page}.1
      OUTPUT_FILE ${KESTOVAN_PACKAGING_OUT}/${page}.1.gz
      RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip could not compress the manual page ${page}.1: ${gzip_result}")
    endif()
    install(FILES ${KESTOVAN_PACKAGING_OUT}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${KESTOVAN_PACKAGING_OUT}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# GRUB4DOS's grldr, which the boot preview boots the saved theme with when the
# kit has none of its own (looked for in ../share/kestovan-theme from the
# program), with its licence and where its source is.
install(FILES ${KESTOVAN_PACKAGING_DIR}/grub4dos/grldr DESTINATION ${CMAKE_INSTALL_DATADIR}/${KESTOVAN_EXE_NAME})
install(FILES ${KESTOVAN_PACKAGING_DIR}/grub4dos/COPYING ${KESTOVAN_PACKAGING_DIR}/grub4dos/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KESTOVAN_EXE_NAME}/grub4dos)

# Debian package: kestovan-theme_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KESTOVAN_EXE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestovan")
set(CPACK_PACKAGE_CONTACT "Kestovan developers <kestovan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "boot screen theme editor for the Kestovan USB boot-disk kit")
# The long description, wrapped for the package's control file.
set(CPACK_PACKAGE_DESCRIPTION "Restyles the boot screen the Kestovan USB boot-disk kit installs into the
user's data folder: background picture, menu title and its font, menu font,
timeout bar, default entry and timeout, and the kit's add-on items. The theme
archive and its boot font are rebuilt by the editor itself; the add-on
catalogue is read with 7zz.
kestovan-sample-kit makes a complete sample kit to try the editor on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${KESTOVAN_EXE_NAME})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (Qt 6 widgets, gui and core, libjpeg-turbo, libpng,
# fontconfig, FreeType and the C/C++ run-times) come from dpkg-shlibdeps; the
# X11 and offscreen platform plugins ship inside libqt6gui6. The programs
# the editor runs are named here: 7zz (7zip) and QEMU for the boot preview
# (F5, --boot-preview), which boots the saved theme with the shipped grldr;
# and the package of Qt's own translations, whose qtbase_zh_CN.qm puts Qt's
# dialogs and standard buttons in Chinese. The theme archive, the boot font
# and the boot disc are made in-process.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "7zip, qemu-system-x86, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, xvfb")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
