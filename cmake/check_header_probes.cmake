# Checks that the compiler keeps the layers: a probe source that includes an
# internal header of the platform (platform/win, platform/afx) or of the
# engine (the headers beside its sources) must not compile with the include
# path that the recorder's own sources (ui/, capture/, res/) are compiled
# with, whether it names the header bare ("user_hooks.h") or by its path from
# the source root ("platform/win/user_hooks.h"). A control probe that
# includes the public headers the recorder uses must compile with the same
# flags, so a failing probe fails for the header and not for the flags.
#
# Usage: cmake -DSOURCE_DIR=<top of the tree> -DCOMPILER=<C++ compiler>
#   -DINCLUDE_DIRS_FILE=<the recorder's include folders, one a line>
#   -DWORK_DIR=<scratch folder> -P check_header_probes.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR COMPILER INCLUDE_DIRS_FILE WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "check_header_probes: ${var} is not set")
  endif()
endforeach()

file(STRINGS ${INCLUDE_DIRS_FILE} include_dirs)
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS include_dirs)
  if(dir)
    list(APPEND flags -I${dir})
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Compiles one probe; sets <out> to TRUE when it compiled.
function(probe name text out)
  set(source ${WORK_DIR}/${name}.cpp)
  file(WRITE ${source} "${text}\nint probe_${name};\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
  set(probe_output "${output}" PARENT_SCOPE)
endfunction()

set(faults)
probe(control "#include \"afxwin.h\"\n#include \"afxdisp.h\"\n#include \"capture_ids.h\"\n#include \"recorder_dlg.h\"" ok)
if(NOT ok)
  list(APPEND faults "the control probe (public headers) does not compile with the recorder's flags:\n${probe_output}")
endif()

file(GLOB internal RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/win/*.h ${SOURCE_DIR}/platform/afx/*.h
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/control/*.h)
list(LENGTH internal count)
if(count EQUAL 0)
  list(APPEND faults "no internal header found under ${SOURCE_DIR}")
endif()
set(n 0)
foreach(header IN LISTS internal)
  get_filename_component(name ${header} NAME)
  foreach(spelling ${name} ${header})
    math(EXPR n "${n} + 1")
    probe(internal${n} "#include \"${spelling}\"" ok)
    if(ok)
      list(APPEND faults "the recorder's sources can include the internal header \"${spelling}\"")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layering broken:\n${text}")
endif()
message(STATUS "None of ${count} internal headers is reachable from the recorder's sources")
