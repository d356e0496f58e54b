# The display-free tests (tests/core/<name>.cpp), shared by the Linux build
# and the Windows build (tests/wine.cmake).
# Portable: built and run on both systems.
set(KESTOVAN_PORTABLE_CORE_TESTS
  boot_font_test fonts_test ini_test menu_file_test pictures_test preview_geometry_test
  portable_process_test regressions_test rendering_test resources_test sample_kit_test session_test
  style_test theme_config_test)
# Linux only: they drive Linux's own services (shell scripts, signals, file
# modes, named pipes, symbolic links, fontconfig, full disks through child
# processes).
# catalogue_test points the user's data folder at its test folder through
# XDG_DATA_HOME; the Windows data folder (the roaming application-data
# folder) follows no environment variable.
set(KESTOVAN_LINUX_CORE_TESTS
  catalogue_test cpio_archive_test hostile_archives_test hostile_pictures_test process_test save_pipeline_test workspace_test)
