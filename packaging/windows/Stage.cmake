# Gathers what the Windows installer holds into one folder (run with cmake -P
# by the `installer` target): the editor, the sample-kit maker, 7zz.exe, the
# Qt plugins the window needs, and every DLL these load that is not part of
# Windows itself (Qt, libjpeg-turbo, libpng, FreeType, zlib and the
# compiler's run-time), found by reading the programs' import tables.
# Then writes the installer's NSIS script from its template, with the list
# of files the uninstaller removes (exactly those installed, so a folder the
# user chose that holds other files keeps them).
# Expects: STAGE, PROGRAMS (;-list), SEVEN_ZIP, QT_PLUGINS_DIR, DLL_DIRS
# (;-list), OBJDUMP, TEMPLATE, NSI, INSTALLER_FILE, PROJECT_VERSION.
foreach(var STAGE PROGRAMS SEVEN_ZIP QT_PLUGINS_DIR DLL_DIRS OBJDUMP TEMPLATE NSI INSTALLER_FILE PROJECT_VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Stage.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY ${PROGRAMS} "${SEVEN_ZIP}" DESTINATION "${STAGE}")

# Plugins go into folders beside the program, where Qt looks for them first:
# the window's platform, its style, and the picture formats for the icons.
set(plugins
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  imageformats/qico.dll
  imageformats/qjpeg.dll
  imageformats/qgif.dll)
set(modules "")
foreach(plugin ${plugins})
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${QT_PLUGINS_DIR}/${plugin}" DESTINATION "${STAGE}/${folder}")
  list(APPEND modules "${QT_PLUGINS_DIR}/${plugin}")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAMS}
  MODULES ${modules}
  DIRECTORIES ${DLL_DIRS}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  CONFLICTING_DEPENDENCIES_PREFIX conflicting)
if(conflicting_FILENAMES)
  message(FATAL_ERROR "Stage.cmake: more than one copy of ${conflicting_FILENAMES}")
endif()
# What is not found in the build's folders is Windows' own (KERNEL32.dll,
# USER32.dll, msvcrt.dll, ...): those the system provides. Anything else
# missing would make the installed program fail to start.
foreach(dll ${unresolved})
  string(TOLOWER "${dll}" lower)
  if(lower MATCHES "^(qt6|lib|zlib|freetype)")
    message(FATAL_ERROR "Stage.cmake: ${dll} is needed but was not found in ${DLL_DIRS}")
  endif()
endforeach()
file(COPY ${resolved} DESTINATION "${STAGE}")
list(LENGTH resolved count)
message(STATUS "Staged ${count} DLLs in ${STAGE}; Windows provides: ${unresolved}")

# The NSIS script: Windows separators inside it; makensis itself runs here
# and takes the stage folder by its path on this machine.
file(GLOB_RECURSE staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
set(KESTOVAN_INSTALLER_DELETES "")
foreach(f ${staged})
  string(REPLACE "/" "\\" f "${f}")
  string(APPEND KESTOVAN_INSTALLER_DELETES "  Delete \"$INSTDIR\\${f}\"\n")
endforeach()
set(KESTOVAN_INSTALLER_STAGE "${STAGE}")
set(KESTOVAN_INSTALLER_FILE "${INSTALLER_FILE}")
configure_file("${TEMPLATE}" "${NSI}" @ONLY)
