# korva_add_test(NAME [GUI] [BACKENDS] SOURCES ... LIBS ...)
# One Qt Test executable per area, run headless with Brazilian format settings.
# A GUI test (one built with QTEST_MAIN, or marked GUI because it drives a
# program that opens windows) runs twice, as separate ctest entries so a failure says which:
# NAME off screen (QT_QPA_PLATFORM=offscreen) and NAME_xvfb on a real X server
# (Xvfb through scripts/xvfb-test), where focus, activation and keys behave as
# on a desktop.
find_program(KORVA_XVFB_RUN xvfb-run)

function(korva_add_test name)
  if(NOT name MATCHES "^tst_")
    message(FATAL_ERROR "test executable ${name}: test executables are named tst_...")
  endif()
  cmake_parse_arguments(T "GUI;BACKENDS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korva_fixtures_support ${T_LIBS})
  # The user's settings of a test go to a folder of its own, never the
  # person's; each ctest entry has its own, as the entries of one executable
  # run at the same time.
  set(env "KORVA_LOCALE=pt_BR;TZ=America/Sao_Paulo")
  set(config "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}")
  if(KORVA_SANITIZE)
    # Any report fails the test; leaks are checked, with suppressions only for
    # the system libraries' own leaks (each explained in the file).
    list(APPEND env
      # strict_string_checks stays off: libxkbcommon-x11 (under Qt's xcb plugin)
      # strndup()s a buffer that is not terminated within its bound, which
      # that check reports although nothing past the bound is used.
      "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${config}.config;${env}" LABELS "offscreen" TIMEOUT 600)
  # A test of the server (BACKENDS) runs again on PostgreSQL as NAME_pg, on a
  # throwaway cluster of its own.
  if(T_BACKENDS)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_TEST_BACKEND=postgresql;${config}_pg.config;${env}"
      LABELS "offscreen;postgresql"
      TIMEOUT 600)
  endif()
  foreach(src ${T_SOURCES})
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${path} text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    if(text MATCHES "QTEST_MAIN\\(")
      set(T_GUI ON)
    endif()
  endforeach()
  if(T_GUI)
    if(NOT KORVA_XVFB_RUN)
      message(FATAL_ERROR "xvfb-run not found: run scripts/install-deps (GUI tests also run under Xvfb)")
    endif()
    add_test(NAME ${name}_xvfb COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb-test $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_xvfb PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;${config}_xvfb.config;${env}" LABELS "xvfb" TIMEOUT 600)
  endif()
endfunction()
