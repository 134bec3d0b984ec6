# Stages the show afresh, so that a removed source never stays in the archive: every file below data/
# under the same path, every generated file below GENERATED likewise, and the four demo scripts made from the one source. A line of the source that
# begins with ";@sfx " or ";@fps " is a comment in the plain script and becomes a command in the
# variants that have that switch.
# Usage: cmake -DSHOW_DIR=show -DGENERATED=dir -DSTAGE=dir -P stage.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
if(EXISTS "${SHOW_DIR}/data")
  file(COPY "${SHOW_DIR}/data/" DESTINATION "${STAGE}")
endif()
file(COPY "${GENERATED}/" DESTINATION "${STAGE}")

file(READ "${SHOW_DIR}/kesto-demo.dem" text)
foreach(variant "" "-sfx" "-fps" "-sfx-fps")
  set(script "${text}")
  if(variant MATCHES "sfx")
    string(REGEX REPLACE "(^|\n);@sfx " "\\1" script "${script}")
  endif()
  if(variant MATCHES "fps")
    string(REGEX REPLACE "(^|\n);@fps " "\\1" script "${script}")
  endif()
  file(WRITE "${STAGE}/kesto-demo${variant}.dem" "${script}")
endforeach()
