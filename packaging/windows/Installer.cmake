# The Windows installer, kestovan-theme-setup-<version>.exe, made with NSIS
# (Debian package nsis) by the `installer` target (not part of `all`: it
# packs some 30 MB):
#   cmake --build build-windows --target installer
# Included from the top-level CMakeLists.txt in the Windows build.
find_program(KESTOVAN_MAKENSIS makensis)
find_program(KESTOVAN_MINGW_OBJDUMP NAMES ${CMAKE_C_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump objdump)

set(KESTOVAN_INSTALLER_FILE ${CMAKE_BINARY_DIR}/kestovan-theme-setup-${PROJECT_VERSION}.exe)
set(KESTOVAN_INSTALLER_DIR ${CMAKE_BINARY_DIR}/installer)
# The folders the programs' DLLs come from: the kit's Qt and libraries, the
# compiler's run-time and zlib.
set(KESTOVAN_INSTALLER_DLL_DIRS
  ${KESTOVAN_WINDOWS_SDK_DIR}/qt6-mingw/bin
  ${KESTOVAN_WINDOWS_SDK_DIR}/prefix/bin
  /usr/lib/gcc/x86_64-w64-mingw32/12-posix
  /usr/x86_64-w64-mingw32/lib)

# QEMU for Windows (the boot preview's virtual machine), unpacked by
# scripts/windows; the installer puts it in the folder "qemu" beside the
# editor, with its licence texts.
set(KESTOVAN_WINDOWS_QEMU_DIR "" CACHE PATH "QEMU for Windows, shipped in the installer")
if(KESTOVAN_MAKENSIS AND KESTOVAN_WINDOWS_SDK_DIR AND NOT EXISTS "${KESTOVAN_WINDOWS_QEMU_DIR}/qemu-system-x86_64.exe")
  message(STATUS "No QEMU for Windows (KESTOVAN_WINDOWS_QEMU_DIR): no installer target")
elseif(KESTOVAN_MAKENSIS AND KESTOVAN_WINDOWS_SDK_DIR)
  add_custom_command(
    OUTPUT ${KESTOVAN_INSTALLER_FILE}
    COMMAND ${CMAKE_COMMAND}
      -DSTAGE=${KESTOVAN_INSTALLER_DIR}/stage
      "-DPROGRAMS=$<TARGET_FILE:kestovan-theme>$<SEMICOLON>$<TARGET_FILE:kestovan-sample-kit>"
      -DSEVEN_ZIP=${KESTOVAN_WINDOWS_SDK_DIR}/7zz.exe
      -DQT_PLUGINS_DIR=${KESTOVAN_WINDOWS_SDK_DIR}/qt6-mingw/plugins
      -DQT_TRANSLATIONS=${KESTOVAN_QT_ZH_TRANSLATION}
      "-DDLL_DIRS=${KESTOVAN_INSTALLER_DLL_DIRS}"
      -DOBJDUMP=${KESTOVAN_MINGW_OBJDUMP}
      -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/windows/kestovan-theme.nsi.in
      -DNSI=${KESTOVAN_INSTALLER_DIR}/kestovan-theme.nsi
      -DINSTALLER_FILE=${KESTOVAN_INSTALLER_FILE}
      -DPROJECT_VERSION=${PROJECT_VERSION}
      -DQEMU_DIR=${KESTOVAN_WINDOWS_QEMU_DIR}
      -DGRUB4DOS_DIR=${CMAKE_SOURCE_DIR}/packaging/grub4dos
      -P ${CMAKE_SOURCE_DIR}/packaging/windows/Stage.cmake
    COMMAND ${KESTOVAN_MAKENSIS} -V2 -NOCD ${KESTOVAN_INSTALLER_DIR}/kestovan-theme.nsi
    DEPENDS kestovan-theme kestovan-sample-kit
      ${CMAKE_SOURCE_DIR}/packaging/windows/kestovan-theme.nsi.in
      ${CMAKE_SOURCE_DIR}/packaging/windows/Stage.cmake
    COMMENT "Making the Windows installer kestovan-theme-setup-${PROJECT_VERSION}.exe"
    VERBATIM)
  add_custom_target(installer DEPENDS ${KESTOVAN_INSTALLER_FILE})
else()
  message(STATUS "No makensis or no Windows build kit: no installer target")
endif()
