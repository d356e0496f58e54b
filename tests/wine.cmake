# The Windows half of the tests: the portable display-free tests, cross-built
# with the program and run under wine64 (CTest label "wine"), each run with a
# time limit, in a Wine prefix of this build's own (<build>/wine-prefix).
#   ctest --test-dir build-windows -L wine

# GoogleTest for Windows, built from Debian's sources (package googletest).
set(KESTOVAN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KESTOVAN_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
find_package(ZLIB REQUIRED)

# Paths compiled into the tests name this machine's files as Wine sees them:
# drive Z: is the root of the file system.
set(WINE_ROOT "Z:")

# The reference tool runs (gfxboot-font, cpio) are named by portable tests
# that skip them where the tools are missing.
add_library(kestovan_testsupport STATIC ${KESTOVAN_TESTSUPPORT_SOURCES} support/windows/SystemFeatures.cpp
  support/windows/ReplaceHold.cpp
  support/windows/ProbeFonts.cpp support/reference_tools.cpp)
target_link_libraries(kestovan_testsupport PUBLIC kestovan_core gtest ZLIB::ZLIB)
add_dependencies(kestovan_testsupport kestovan-sample-kit kestovan-theme)
target_include_directories(kestovan_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_CURRENT_SOURCE_DIR}/support/gui)
target_compile_definitions(kestovan_testsupport PUBLIC
  KESTOVAN_SOURCE_DIR="${WINE_ROOT}${CMAKE_SOURCE_DIR}"
  KESTOVAN_FIXTURES_DIR="${WINE_ROOT}${CMAKE_SOURCE_DIR}/tests/fixtures"
  KESTOVAN_SAMPLE_KIT_EXE="${WINE_ROOT}$<TARGET_FILE:kestovan-sample-kit>"
  KESTOVAN_APP_EXE="${WINE_ROOT}$<TARGET_FILE:kestovan-theme>")
# The probe fonts of the font tests are made from this machine's DejaVu Sans
# Mono (Debian package fonts-dejavu-core), read through drive Z:.
find_file(KESTOVAN_PROBE_FONT_SOURCE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
target_compile_definitions(kestovan_testsupport PRIVATE
  KESTOVAN_PROBE_FONT_SOURCE="${WINE_ROOT}${KESTOVAN_PROBE_FONT_SOURCE}")

# The Wine runner: a private prefix, the kit's and the compiler's DLLs and
# the build folder (7zz.exe) on WINEPATH, a time limit on every run.
find_program(KESTOVAN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KESTOVAN_WINE64 NAMES wine64 wine REQUIRED)
find_program(KESTOVAN_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(WINE_RUN bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run.sh)
set(WINE_ENV
  "KESTOVAN_WINE64=${KESTOVAN_WINE64}"
  "KESTOVAN_WINESERVER=${KESTOVAN_WINESERVER}"
  "KESTOVAN_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
  "KESTOVAN_WINE_DLL_DIRS=${CMAKE_BINARY_DIR}:${KESTOVAN_WINDOWS_SDK_DIR}/qt6-mingw/bin:${KESTOVAN_WINDOWS_SDK_DIR}/prefix/bin:/usr/lib/gcc/x86_64-w64-mingw32/12-posix:/usr/x86_64-w64-mingw32/lib"
  # The offscreen platform has no fonts on Windows; the windows platform
  # needs no display for pictures and text (Wine's own, without a window).
  "WINEQT_QPA_PLATFORM=windows"
  # A Chinese Windows: the zh_CN locale (Debian's locales-all) gives Wine's
  # Chinese language and ANSI code page 936; the account 张三 puts the
  # profile, and with it %APPDATA% and %TEMP%, under C:\users\张三.
  "LANG=zh_CN.UTF-8"
  "LC_ALL=zh_CN.UTF-8"
  "USER=张三"
  "LOGNAME=张三")

add_test(NAME wine_prefix COMMAND ${WINE_RUN} --prepare)
add_test(NAME wine_stop COMMAND ${WINE_RUN} --stop)
set_tests_properties(wine_prefix PROPERTIES ENVIRONMENT "${WINE_ENV}" LABELS wine FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_stop PROPERTIES ENVIRONMENT "${WINE_ENV}" LABELS wine FIXTURES_CLEANUP wine TIMEOUT 60)

include(${CMAKE_CURRENT_SOURCE_DIR}/core_tests.cmake)
foreach(name ${KESTOVAN_PORTABLE_CORE_TESTS})
  add_executable(${name} core/${name}.cpp support/core_main.cpp)
  target_link_libraries(${name} PRIVATE kestovan_testsupport kestovan_resources)
  # A run is ended by its time limit (wine-run.sh) before CTest's own.
  add_test(NAME wine_${name} COMMAND ${WINE_RUN} 600 $<TARGET_FILE:${name}>)
  set_tests_properties(wine_${name} PROPERTIES ENVIRONMENT "${WINE_ENV}" LABELS wine FIXTURES_REQUIRED wine
    TIMEOUT 700)
endforeach()

# Helper program of portable_process_test.
add_executable(kestovan-process-probe children/process_probe.cpp)
target_link_libraries(kestovan-process-probe PRIVATE kestovan_options Qt6::Core)
add_dependencies(portable_process_test kestovan-process-probe)
target_compile_definitions(portable_process_test PRIVATE
  KESTOVAN_PROCESS_PROBE_EXE="${WINE_ROOT}$<TARGET_FILE:kestovan-process-probe>")

# The steps of one picture in a process of its own (hostile_pictures_test).
add_executable(kestovan-picture-child children/picture_child.cpp)
target_link_libraries(kestovan-picture-child PRIVATE kestovan_testsupport kestovan_resources)
add_dependencies(hostile_pictures_test kestovan-picture-child)
target_compile_definitions(hostile_pictures_test PRIVATE
  KESTOVAN_PICTURE_CHILD_EXE="${WINE_ROOT}$<TARGET_FILE:kestovan-picture-child>")

# Holds files open without sharing, as another program can (user_files_test).
add_executable(kestovan-hold-file children/hold_file.cpp)
target_link_options(kestovan-hold-file PRIVATE -municode)
add_dependencies(user_files_test kestovan-hold-file)
target_compile_definitions(user_files_test PRIVATE KESTOVAN_HOLD_FILE_EXE="${WINE_ROOT}$<TARGET_FILE:kestovan-hold-file>")

# Asks a window to end the session and ends it, as a log-off does
# (wine_window_test.sh: the logoff checks).
add_executable(kestovan-end-session children/end_session.cpp)
target_link_options(kestovan-end-session PRIVATE -municode)

# The save of the fixed edits (children/save_edits.cpp) for windows_save_test
# of the Linux build, which runs it under Wine.
add_executable(kestovan-save-edits children/save_edits.cpp)
target_link_libraries(kestovan-save-edits PRIVATE kestovan_core kestovan_resources)


# The window under Wine on Xvfb, on Qt's windows platform, clicked with
# xdotool: a prefix of its own (with a display, unlike the display-free
# tests'), the sample kit in its data folder, one check at a time. The checks
# and the installer test do not start their virtual displays side by side:
# two `xvfb-run -a` starting at once can pick the same display number.
set(WINE_WINDOW_ENV ${WINE_ENV})
list(FILTER WINE_WINDOW_ENV EXCLUDE REGEX "^KESTOVAN_WINEPREFIX=")
list(APPEND WINE_WINDOW_ENV "KESTOVAN_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-window-prefix")
set(WINE_WINDOW_TEST bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine_window_test.sh)
add_test(NAME wine_window_prepare
  COMMAND ${WINE_WINDOW_TEST} prepare $<TARGET_FILE:kestovan-sample-kit> ${CMAKE_CURRENT_BINARY_DIR}/wine_window_prepare.out)
set_tests_properties(wine_window_prepare PROPERTIES ENVIRONMENT "${WINE_WINDOW_ENV}" LABELS wine
  FIXTURES_SETUP wine_window TIMEOUT 400)
# The log-off checks hold a file the save reads with kestovan-hold-file and
# end the session with kestovan-end-session.
list(APPEND WINE_WINDOW_ENV "KESTOVAN_HOLD_FILE_EXE=$<TARGET_FILE:kestovan-hold-file>"
  "KESTOVAN_END_SESSION_EXE=$<TARGET_FILE:kestovan-end-session>")
foreach(check start kit longkit title menu bar background font save restore move preview logoff
    logoff-forced logoff-wineboot)
  add_test(NAME wine_window_${check}
    COMMAND ${WINE_WINDOW_TEST} ${check} $<TARGET_FILE:kestovan-theme> ${CMAKE_CURRENT_BINARY_DIR}/wine_window_${check}.out)
  set_tests_properties(wine_window_${check} PROPERTIES ENVIRONMENT "${WINE_WINDOW_ENV}" LABELS wine
    FIXTURES_REQUIRED wine_window RESOURCE_LOCK "wine_window_prefix;virtual_display" TIMEOUT 300)
endforeach()

# The editor is a window program that answers --version, --help and wrong
# options on the console it was started from; the kit maker is a console
# program.
find_program(KESTOVAN_MINGW_OBJDUMP NAMES ${CMAKE_C_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump objdump)
add_test(NAME wine_console
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine_console_test.sh $<TARGET_FILE:kestovan-theme>
          $<TARGET_FILE:kestovan-sample-kit> ${KESTOVAN_MINGW_OBJDUMP} ${CMAKE_CURRENT_BINARY_DIR}/wine_console.out)
set_tests_properties(wine_console PROPERTIES ENVIRONMENT "${WINE_ENV}" LABELS wine FIXTURES_REQUIRED wine TIMEOUT 300)

# The installer: made first (the `installer` target is not part of `all`),
# then installed, started and uninstalled in a fresh prefix of the test's own.
if(TARGET installer)
  add_test(NAME wine_installer_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target installer)
  set_tests_properties(wine_installer_build PROPERTIES LABELS wine FIXTURES_SETUP wine_installer TIMEOUT 600)
  add_test(NAME wine_installer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/installer_test.sh ${KESTOVAN_INSTALLER_FILE}
            ${CMAKE_CURRENT_BINARY_DIR}/wine_installer.out)
  set_tests_properties(wine_installer PROPERTIES ENVIRONMENT "${WINE_ENV}" LABELS wine
    FIXTURES_REQUIRED wine_installer RESOURCE_LOCK virtual_display TIMEOUT 900)
  # F5 in the installed editor: the QEMU it ships boots the saved theme of a
  # kit in a folder with a Chinese name; a prefix of the check's own.
  set(WINE_BOOT_ENV ${WINE_ENV})
  list(FILTER WINE_BOOT_ENV EXCLUDE REGEX "^KESTOVAN_WINEPREFIX=")
  list(APPEND WINE_BOOT_ENV "KESTOVAN_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-boot-prefix")
  add_test(NAME wine_boot_preview
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine_boot_preview_test.sh ${KESTOVAN_INSTALLER_FILE}
            ${CMAKE_CURRENT_BINARY_DIR}/wine_boot_preview.out)
  set_tests_properties(wine_boot_preview PROPERTIES ENVIRONMENT "${WINE_BOOT_ENV}" LABELS "wine;boot"
    FIXTURES_REQUIRED wine_installer RESOURCE_LOCK virtual_display TIMEOUT 900)
endif()
