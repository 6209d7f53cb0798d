# Runs check_layering.cmake (and, given a compiler, check_header_probes.cmake)
# on small trees made for the purpose, one per case, and fails when the check
# passes a tree it should refuse or refuses one it should pass.
#
# Usage: cmake -DWORK_DIR=<scratch folder> [-DCOMPILER=<C++ compiler>]
#   -P check_layering_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake)

# name | file | its one include line | pass or fail
set(cases
  "qt in a platform source|platform/win/a.cpp|#include <QWidget>|pass"
  "qt in a Qt-driving test|tests/platform/a_test.cpp|#include <QTimer>|pass"
  "qt in the recorder|ui/main/a.cpp|#include <QWidget>|fail"
  "qt by module path in the recorder|capture/a.h|#include <QtCore/QString>|fail"
  "qt global header in the app|app/a.cpp|#  include <qglobal.h>|fail"
  "qt in a public platform header|platform/include/a.h|#include <QString>|fail"
  "qt in the engine|engine/a.cpp|#include <QFile>|fail"
  "qt in the engine tests|tests/engine/a_test.cpp|#include <QTemporaryDir>|fail"
  "public header includes a public one|platform/include/a.h|#include \"wintypes.h\"|pass"
  "public header includes an internal one|platform/include/a.h|#include \"user_internal.h\"|fail"
  "engine public header includes an internal one|engine/include/b.h|#include \"formats.h\"|fail"
  "libpulse in the engine|engine/a.cpp|#include <pulse/pulseaudio.h>|pass"
  "libpulse in the platform|platform/win/a.cpp|#include <pulse/pulseaudio.h>|fail"
  "ffmpeg in a public engine header|engine/include/b.h|#include <libavcodec/avcodec.h>|fail"
  "a build folder is not read|build/x/a.cpp|#include <QWidget>|pass"
  "qt in the framework|platform/afx/a.cpp|#include <QTimer>|fail"
  "the framework includes the hooks header|platform/afx/a.cpp|#include \"user_hooks.h\"|pass"
  "the framework includes its own header|platform/afx/a.cpp|#include \"afx_temporary.h\"|pass"
  "the framework includes a public header|platform/afx/a.cpp|#include \"wintypes.h\"|pass"
  "the framework includes the bridge|platform/afx/a.cpp|#include \"bridge.h\"|fail")

set(failures)
set(n 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 path)
  list(GET fields 2 line)
  list(GET fields 3 expect)
  math(EXPR n "${n} + 1")
  set(tree ${WORK_DIR}/case${n})
  file(REMOVE_RECURSE ${tree})
  # Every tree has the public headers that the cases name.
  file(WRITE ${tree}/platform/include/wintypes.h "#pragma once\n")
  file(WRITE ${tree}/${path} "// ${name}\n${line}\nint x;\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expect)
    list(APPEND failures "${name}: expected ${expect}, got ${got}\n${out}")
  endif()
endforeach()

# The header probes (check_header_probes.cmake), with COMPILER: a small tree
# with one internal header and the public headers of the control probe, and
# include paths that keep the layers or do not.
if(COMPILER)
  set(probes ${CMAKE_CURRENT_LIST_DIR}/check_header_probes.cmake)
  set(tree ${WORK_DIR}/probes)
  file(REMOVE_RECURSE ${tree})
  foreach(public afxwin.h afxdisp.h capture_ids.h recorder_dlg.h)
    file(WRITE ${tree}/public/${public} "#pragma once\n")
  endforeach()
  file(WRITE ${tree}/platform/win/secret.h "#pragma once\n")
  # name | include folders (relative to the tree, comma-separated) | pass or fail
  set(probe_cases
    "public folders only|public|pass"
    "the source root on the path|public,.|fail"
    "an internal folder on the path|public,platform/win|fail"
    "flags that compile nothing|nowhere|fail")
  foreach(entry IN LISTS probe_cases)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 dirs)
    list(GET fields 2 expect)
    string(REPLACE "," ";" dirs "${dirs}")
    set(text)
    foreach(dir IN LISTS dirs)
      string(APPEND text "${tree}/${dir}\n")
    endforeach()
    file(WRITE ${WORK_DIR}/dirs.txt "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DCOMPILER=${COMPILER}
      -DINCLUDE_DIRS_FILE=${WORK_DIR}/dirs.txt -DWORK_DIR=${WORK_DIR}/scratch -P ${probes}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
      set(got pass)
    else()
      set(got fail)
    endif()
    if(NOT got STREQUAL expect)
      list(APPEND failures "header probes, ${name}: expected ${expect}, got ${got}\n${out}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${WORK_DIR})

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
