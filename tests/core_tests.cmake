# The display-free tests (tests/core/<name>.cpp), shared by the Linux build
# and the Windows build (tests/wine.cmake).
# Portable: built and run on both systems. Cases that need what only Linux
# has (links, named pipes, permission bits, immutable files, GNU cpio, the
# reference font tool, fontconfig) leave
# themselves out where it is missing, saying so.
set(KESTOVAN_PORTABLE_CORE_TESTS
  catalogue_test fonts_test hostile_archives_test hostile_pictures_test ini_test menu_file_test pictures_test
  preview_geometry_test portable_process_test process_test regressions_test rendering_test resources_test
  save_pipeline_test session_test style_test theme_config_test user_files_test workspace_test)
# Linux only: boot_font_test compares the in-process boot font with the
# reference font tool, which has no Windows build (the Windows build's font
# is compared byte for byte with the Linux one by windows_save_test).
# sample_kit_test runs the kit maker with a PATH of its own choosing, reads
# 7zz's listing and GB18030 as Debian has them and names Debian packages.
# cpio_archive_test compares the archive writer with GNU cpio byte for byte.
# boot_fit_test builds boot fonts from the installed fonts it finds here. The
# saves, restores and held files of the user's kit on Windows are covered by
# user_files_test.
set(KESTOVAN_LINUX_CORE_TESTS
  boot_fit_test boot_font_test cpio_archive_test sample_kit_test)
