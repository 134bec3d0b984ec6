# The show's contact sheet: the show captured at 160 x 120, four frames a second, and sixteen of them,
# one every nine seconds from 5.25 s (a quarter beat past the beat, away from the flashes' peaks), laid
# out four by four with ImageMagick's montage.
# Usage: cmake -DCAPTURE=kesto-capture -DARCHIVE=file.qar -DFRAMES=dir -DSHEET=file.png -P sheet.cmake
find_program(MONTAGE montage REQUIRED)
file(REMOVE_RECURSE "${FRAMES}")
execute_process(COMMAND "${CAPTURE}" --size 160x120 --fps 4 --frames "${FRAMES}" "${ARCHIVE}" kesto-demo.dem
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(picked "")
foreach(k RANGE 15)
  math(EXPR frame "21 + 36 * ${k}")
  string(LENGTH "${frame}" digits)
  math(EXPR zeros "6 - ${digits}")
  string(REPEAT "0" ${zeros} padding)
  list(APPEND picked "${FRAMES}/frame-${padding}${frame}.png")
endforeach()
execute_process(COMMAND "${MONTAGE}" ${picked} -tile 4x4 -geometry 160x120+0+0 "${SHEET}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${FRAMES}")
