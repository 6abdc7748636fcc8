# korva_check_widget_free(TARGET...), run once every target exists, stops
# CMake when one of the targets reaches Qt Widgets or Qt PrintSupport (which
# brings Widgets) through its link closure: LINK_LIBRARIES and
# INTERFACE_LINK_LIBRARIES, walked to the end.
set(KORVA_WIDGET_LIBRARIES Qt6::Widgets Qt6::PrintSupport)

# Sets ${out} to the chain of links from the first target of `chain` to a
# widget library, empty when there is none. _korva_seen holds the targets
# already walked (in the caller's scope), so that each is walked once.
function(_korva_find_widgets target chain out)
  if(chain)
    set(chain "${chain} -> ${target}")
  else()
    set(chain "${target}")
  endif()
  if(target IN_LIST KORVA_WIDGET_LIBRARIES)
    set(${out} "${chain}" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target} OR target IN_LIST _korva_seen)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(APPEND _korva_seen ${target})
  set(_korva_seen ${_korva_seen} PARENT_SCOPE)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  foreach(link ${links})
    # $<LINK_ONLY:x> and the like name a target all the same.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
    if(link MATCHES "^\\$<" OR link MATCHES "^-")
      continue()
    endif()
    _korva_find_widgets(${link} "${chain}" found)
    set(_korva_seen ${_korva_seen} PARENT_SCOPE)
    if(found)
      set(${out} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(korva_check_widget_free)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "korva_check_widget_free: no target ${target}")
    endif()
    set(_korva_seen "")
    _korva_find_widgets(${target} "" found)
    if(found)
      message(FATAL_ERROR
        "${target} must stay without widgets (KORVA_WIDGET_FREE), but its link closure reaches a widget library:\n"
        "  ${found}\n"
        "Link the widget-free layer instead (korva_ui_core, korva_reporting, ...), or move the code that needs "
        "widgets into a library of its own.")
    endif()
  endforeach()
endfunction()
