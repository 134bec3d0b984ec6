# Stages the show afresh, so that a removed source never stays in the archive: every file below data/
# under the same path, every generated file and shot likewise (the build's stamp left out), and
# the four demo scripts made from the one written by show-script. A line of it that begins with
# ";@sfx " or ";@fps " is a comment in the plain script and becomes a command in the variants that
# have that switch.
# Usage: cmake -DSHOW_DIR=show -DGENERATED=dir -DSHOTS=dir -DSCRIPT=file -DSTAGE=dir -P stage.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
if(EXISTS "${SHOW_DIR}/data")
  file(COPY "${SHOW_DIR}/data/" DESTINATION "${STAGE}")
endif()
file(COPY "${GENERATED}/" DESTINATION "${STAGE}" PATTERN "*.stamp" EXCLUDE)
file(COPY "${SHOTS}/" DESTINATION "${STAGE}")

file(READ "${SCRIPT}" text)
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
