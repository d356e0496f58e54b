# Checks that the includes of the program's folders point one way:
#   core/platform <- core/formats <- core/pictures <- core/session <- boot, gui <- app
# (gui uses boot, never the other way; tools, the generators and the sample
# kit's maker, use the core alone). Every "#include" of a file under one of
# the project's folders must name a folder that the including folder may use.
#   cmake -DKESTOVAN_SOURCE_DIR=<tree> -P core/CheckLayers.cmake
# Ends with an error listing every include that points up or sideways.
cmake_minimum_required(VERSION 3.22)
if(NOT KESTOVAN_SOURCE_DIR)
  get_filename_component(KESTOVAN_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The folders whose headers the rule is about.
set(project_folders core boot gui app tools tests bench resources)

# For each folder checked, the folders its files may include.
set(checked core/platform core/formats core/pictures core/session boot gui tools app)
set(may_include_core/platform core/platform)
set(may_include_core/formats ${may_include_core/platform} core/formats)
set(may_include_core/pictures ${may_include_core/formats} core/pictures)
set(may_include_core/session ${may_include_core/pictures} core/session)
set(may_include_boot ${may_include_core/session} boot)
set(may_include_gui ${may_include_boot} gui)
set(may_include_tools ${may_include_core/session} tools)
set(may_include_app ${may_include_gui} app)

set(wrong 0)
set(report "")
foreach(folder IN LISTS checked)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${KESTOVAN_SOURCE_DIR}
    ${KESTOVAN_SOURCE_DIR}/${folder}/*.h ${KESTOVAN_SOURCE_DIR}/${folder}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS ${KESTOVAN_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "[\"<]([^\">]+)[\">]" _ "${line}")
      set(included "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(NOT top IN_LIST project_folders OR included STREQUAL top)
        continue()
      endif()
      set(allowed FALSE)
      foreach(below IN LISTS may_include_${folder})
        string(FIND "${included}" "${below}/" at)
        if(at EQUAL 0)
          set(allowed TRUE)
          break()
        endif()
      endforeach()
      if(NOT allowed)
        math(EXPR wrong "${wrong} + 1")
        string(REPLACE ";" " " below_text "${may_include_${folder}}")
        string(APPEND report "  ${file} includes ${included} (${folder} may include ${below_text})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} includes point against the layers:\n${report}")
endif()
