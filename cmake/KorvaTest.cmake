# korva_add_test(NAME SOURCES ... LIBS ...)
# One Qt Test executable per area, run headless with Brazilian format settings.
function(korva_add_test name)
  if(NOT name MATCHES "^tst_")
    message(FATAL_ERROR "test executable ${name}: test executables are named tst_...")
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korva_test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_LOCALE=pt_BR;TZ=America/Sao_Paulo"
    TIMEOUT 600)
endfunction()
