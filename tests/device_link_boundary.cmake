# The device link stands on its own and is the only way to a device:
#  - app/core/device includes nothing of the program but the protocol's words
#    and lines, failures and the log (never pages, QML or the store);
#  - nothing else in app/ opens a TCP connection.
# Run as: cmake -DAPP_DIR=<app folder> -P device_link_boundary.cmake
set(allowed
  "core/device/"
  "core/enums/orvana_commands.h"
  "core/extensions/string_ext.h"
  "core/models/parsed_response.h"
  "core/utils/app_exception.h"
  "core/utils/log.h"
  "core/utils/qz_reply_parser.h"
  "core/utils/task_failure.h")
set(failures "")
file(GLOB device_files "${APP_DIR}/core/device/*")
foreach(f ${device_files})
  file(STRINGS "${f}" includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    set(ok FALSE)
    foreach(prefix ${allowed})
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      list(APPEND failures "${f} includes ${header}")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE app_files "${APP_DIR}/*.h" "${APP_DIR}/*.cpp")
foreach(f ${app_files})
  string(FIND "${f}" "${APP_DIR}/core/device/" inside)
  if(inside EQUAL 0)
    continue()
  endif()
  file(STRINGS "${f}" opens REGEX "QTcpSocket *\\(|new QTcpSocket|connectToHost|connectToDevice")
  if(opens)
    list(APPEND failures "${f} opens a device connection: ${opens}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
