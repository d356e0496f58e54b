# Gathers what the Windows installer holds into one folder (run with cmake -P
# by the `installer` target): the editor, the sample-kit maker, 7zz.exe, the
# Qt plugins the window needs, Qt's Chinese translation, and every DLL these load that is not part of
# Windows itself (Qt, libjpeg-turbo, libpng, FreeType, zlib and the
# compiler's run-time), found by reading the programs' import tables; QEMU
# for Windows in the folder "qemu" (its program, DLLs, firmware and licence
# texts) and GRUB4DOS's grldr with its licence, for the boot preview.
# Then writes the installer's NSIS script from its template, with the list
# of files the uninstaller removes (exactly those installed, so a folder the
# user chose that holds other files keeps them).
# Expects: STAGE, PROGRAMS (;-list), SEVEN_ZIP, QT_PLUGINS_DIR, QT_TRANSLATIONS
# (;-list of .qm files), DLL_DIRS (;-list), OBJDUMP, TEMPLATE, NSI,
# INSTALLER_FILE, PROJECT_VERSION, QEMU_DIR, GRUB4DOS_DIR.
cmake_minimum_required(VERSION 3.22)
foreach(var STAGE PROGRAMS SEVEN_ZIP QT_PLUGINS_DIR QT_TRANSLATIONS DLL_DIRS OBJDUMP TEMPLATE NSI INSTALLER_FILE
            PROJECT_VERSION QEMU_DIR GRUB4DOS_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Stage.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY ${PROGRAMS} "${SEVEN_ZIP}" DESTINATION "${STAGE}")
# QEMU as it comes: its DLLs stay in its folder, and its notes on where its
# source is (README.md, recipe/) go along with its licences.
file(COPY "${QEMU_DIR}/" DESTINATION "${STAGE}/qemu")
file(COPY "${GRUB4DOS_DIR}/grldr" DESTINATION "${STAGE}")
file(COPY "${GRUB4DOS_DIR}/COPYING" "${GRUB4DOS_DIR}/README.md" DESTINATION "${STAGE}/grub4dos")

# Plugins go into folders beside the program, where Qt looks for them first:
# the window's platform (the sample-kit maker paints on it too), its style,
# and the picture formats for the icons.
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

# Qt's own translations (its dialogs and buttons in Chinese) go into the
# folder "translations" beside the program, where the editor loads them from.
file(COPY ${QT_TRANSLATIONS} DESTINATION "${STAGE}/translations")

# The DLLs named in the import tables, followed through the DLLs found,
# looked up in DLL_DIRS without regard to letter case (import tables write
# "QT6CORE.dll" as freely as "Qt6Core.dll"; this file system tells them
# apart, which is why file(GET_RUNTIME_DEPENDENCIES) cannot be used here).
foreach(dir ${DLL_DIRS})
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll ${dlls})
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" lower)
    if(NOT DEFINED found_${lower})
      set(found_${lower} "${dll}")
    endif()
  endforeach()
endforeach()
set(queue ${PROGRAMS} ${modules})
set(resolved "")
set(unresolved "")
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Stage.cmake: ${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  foreach(line ${names})
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" lower)
    if(DEFINED found_${lower})
      if(NOT found_${lower} IN_LIST resolved)
        list(APPEND resolved "${found_${lower}}")
        list(APPEND queue "${found_${lower}}")
      endif()
    elseif(NOT lower IN_LIST unresolved)
      list(APPEND unresolved "${lower}")
    endif()
  endforeach()
endwhile()
# What is not found in the build's folders is Windows' own (kernel32.dll,
# user32.dll, msvcrt.dll, ...): those the system provides. Anything else
# missing would make the installed program fail to start.
foreach(dll ${unresolved})
  if(dll MATCHES "^(qt6|lib|zlib|freetype)")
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
set(folders "")
foreach(f ${staged})
  get_filename_component(folder "${f}" DIRECTORY)
  while(folder AND NOT folder IN_LIST folders)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  string(REPLACE "/" "\\" f "${f}")
  string(APPEND KESTOVAN_INSTALLER_DELETES "  Delete \"$INSTDIR\\${f}\"\n")
endforeach()
# Then the folders, the deepest first (RMDir leaves a folder that still holds
# files of the user's).
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  string(REPLACE "/" "\\" folder "${folder}")
  string(APPEND KESTOVAN_INSTALLER_DELETES "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
set(KESTOVAN_INSTALLER_STAGE "${STAGE}")
set(KESTOVAN_INSTALLER_FILE "${INSTALLER_FILE}")
configure_file("${TEMPLATE}" "${NSI}" @ONLY)
