# Fails when a source reaches past its layer. Run by ctest as
#   cmake -DMANIFEST=<file> -DSOURCE_DIR=<repo> -P CheckLayers.cmake
# MANIFEST lists "<core 0|1>;<absolute source path>" lines for every library and program of the
# panel (written by the top-level CMakeLists from the targets themselves, so new libraries are
# checked without being named here).
#
# Rules:
#  - a source of a plain library (a *_core library, the link, the remote codec, the simulated
#    head) includes no Qt header;
#  - a source includes project headers only from its own folder and the folders below it.

# Folder -> the folders it may include from (its own is always allowed). Bottom up:
#   link remote < session < head < platform < widgets res < errors < status geometry timers terminal <
#   trends < app
set(allowed_link "")
set(allowed_remote "link")
set(allowed_session "link;remote")
# A head is one head's whole world: its session and the cores of the pages that read its
# replies (plain C++ only, which the core check enforces).
set(allowed_head "link;remote;session;platform;errors;status;geometry;timers;trends")
set(allowed_platform "link;session;head")
# The audit trail records a head's operator actions and the alarms' changes.
set(allowed_audit "link;session;head;alarms;platform;trends")
set(allowed_res "")
set(allowed_widgets "link;session;platform;res")
set(allowed_errors "link;session;platform;widgets;res")
# The error ticker on the status page shows the decoded fault state of the errors core.
set(allowed_status "link;session;platform;widgets;res;errors")
set(allowed_geometry "link;session;platform;widgets;res")
set(allowed_timers "link;session;platform;widgets;res")
set(allowed_terminal "link;session;platform;widgets;res")
# The trends read status reports by the status page's rules.
set(allowed_trends "link;session;platform;widgets;res;status")
# The Heads overview shows heads; the main window of one head opens from it.
set(allowed_fleet "link;remote;session;head;platform;widgets;res;errors;status")
# The broker reads heads; the program starts it.
set(allowed_mqtt "link;remote;session;head;platform;errors;status;geometry;timers;trends")
set(allowed_app
    "link;remote;session;head;audit;fleet;mqtt;platform;widgets;res;errors;status;geometry;timers;terminal;trends")
set(allowed_tools/headsim "")
set(allowed_tools/relay "link;remote")
set(known_folders link remote session head audit fleet mqtt platform res widgets errors status geometry timers terminal
    trends app tools/headsim tools/relay)

file(STRINGS "${MANIFEST}" entries)
set(failures "")
set(checked 0)
foreach(entry IN LISTS entries)
  list(GET entry 0 core)
  list(GET entry 1 source)
  if(NOT EXISTS "${source}" OR NOT source MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
  set(folder "")
  foreach(candidate IN LISTS known_folders)
    if(relative MATCHES "^${candidate}/")
      set(folder "${candidate}")
    endif()
  endforeach()
  if(folder STREQUAL "")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
    if(core AND (header MATCHES "^Q[A-Za-z]*(/|$)" OR header MATCHES "^qt[a-z]*/"))
      string(APPEND failures "  ${relative}: Qt header <${header}> in plain code\n")
    endif()
    if(line MATCHES "\"" AND header MATCHES "/")
      set(target_folder "")
      foreach(candidate IN LISTS known_folders)
        if(header MATCHES "^${candidate}/")
          set(target_folder "${candidate}")
        endif()
      endforeach()
      if(target_folder STREQUAL "" OR target_folder STREQUAL folder)
        continue()
      endif()
      list(FIND allowed_${folder} "${target_folder}" found)
      if(found EQUAL -1)
        string(APPEND failures "  ${relative}: includes \"${header}\" from above its layer\n")
      endif()
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "layering: no source was checked; is the manifest empty?")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "layering: ${checked} sources checked, these reach past their layer:\n${failures}")
endif()
message(STATUS "layering: ${checked} sources checked, all within their layers")
