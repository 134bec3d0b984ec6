# Writes the build's version header: VERSION, and the commit of SOURCE_DIR's checkout (with
# "-modified" when its files differ from that commit). A source tree that is not the top of a git
# checkout of its own (a release tarball, even one unpacked inside another checkout) has no commit.
# Usage: cmake -DSOURCE_DIR=dir -DVERSION=x.y.z -DOUT=file -P build_version.cmake
set(commit "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} diff --quiet HEAD -- RESULT_VARIABLE changed ERROR_QUIET)
    if(commit AND changed EQUAL 1)
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
set(text "// Made by build_version.cmake at build time.\n#define KESTO_VERSION \"${VERSION}\"\n#define KESTO_COMMIT \"${commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
