# The display-free tests (tests/core/<name>.cpp), shared by the Linux build
# and the Windows build (tests/wine.cmake).
# Portable: built and run on both systems.
set(KESTOVAN_PORTABLE_CORE_TESTS
  fonts_test ini_test menu_file_test pictures_test preview_geometry_test
  portable_process_test regressions_test rendering_test resources_test session_test
  style_test theme_config_test)
# Linux only: boot_font_test compares the in-process boot font with the
# reference font tool, which has no Windows build (the Windows build's font
# is compared byte for byte with the Linux one by windows_save_test).
# sample_kit_test runs the kit maker with a PATH of its own choosing, reads
# 7zz's listing and GB18030 as Debian has them and names Debian packages.
# The others drive Linux's own services (shell scripts, signals, file
# modes, named pipes, symbolic links, fontconfig, full disks through child
# processes).
# catalogue_test points the user's data folder at its test folder through
# XDG_DATA_HOME; the Windows data folder (the roaming application-data
# folder) follows no environment variable.
set(KESTOVAN_LINUX_CORE_TESTS
  boot_fit_test boot_font_test catalogue_test cpio_archive_test hostile_archives_test hostile_pictures_test process_test
  sample_kit_test save_pipeline_test workspace_test)
