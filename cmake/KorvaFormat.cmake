# `format` rewrites the C++ sources in the style of .clang-format;
# `format-check` lists where they differ from it and fails when any does.
find_program(CLANG_FORMAT_PROGRAM NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT_PROGRAM)
  return()
endif()
file(GLOB_RECURSE KORVA_FORMAT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/host/*.cpp ${PROJECT_SOURCE_DIR}/host/*.h
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
  ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h)
add_custom_target(format
  COMMAND ${CLANG_FORMAT_PROGRAM} --style=file -i ${KORVA_FORMAT_SOURCES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Formatting the sources with clang-format"
  VERBATIM)
add_custom_target(format-check
  COMMAND ${CLANG_FORMAT_PROGRAM} --style=file --dry-run --Werror ${KORVA_FORMAT_SOURCES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the sources against .clang-format"
  VERBATIM)
