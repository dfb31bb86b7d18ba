# elvano_check_no_widgets(TARGET...)
# Fails the configuration when one of the targets links Qt Widgets, directly
# or through anything it links (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES,
# followed transitively).  The message names the whole path, for example
#   elvano_files_core -> elvano_platform_ui -> Qt6::Widgets
# Call it after every target of the tree is defined (at the end of the top
# CMakeLists.txt), since links may be added to a target after it is made.
#
# The walk is a breadth-first search, so the path it names is a shortest one.
# A generator expression counts with every target it names, whatever its
# condition: the check holds for every configuration.  Besides the target
# Qt6::Widgets (Qt::Widgets and aliases lead to it), a library of Qt Widgets
# linked by its file or name without a target counts as well.

# The targets and plain library names that one link item names.
function(_elvano_link_item_names item out)
  # (Links made from another directory than the target's are framed by
  # the items ::@(id) and ::@, which are no targets and no files of Qt.)
  if(item MATCHES "\\$<")
    # Every word of a generator expression that is a target:
    # $<LINK_ONLY:x>, $<$<CONFIG:Debug>:x>, $<TARGET_NAME_IF_EXISTS:x>, ...
    string(REPLACE "::" "@DC@" words "${item}")
    string(REGEX REPLACE "[$<>,:;]" " " words "${words}")
    string(REPLACE "@DC@" "::" words "${words}")
    string(REGEX MATCHALL "[^ ]+" words "${words}")
    set(names "")
    foreach(w IN LISTS words)
      if(TARGET "${w}")
        list(APPEND names "${w}")
      endif()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
  else()
    set(${out} "${item}" PARENT_SCOPE)
  endif()
endfunction()

# True when a link item that is not a target is Qt Widgets itself
# (-lQt6Widgets, /usr/lib/.../libQt6Widgets.so.6, Qt6Widgets).
function(_elvano_is_widgets_file item out)
  if(item MATCHES "(^|/|^-l)(lib)?Qt6?Widgets($|\\.|_)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The path from start to Qt Widgets ("a -> b -> Qt6::Widgets"), or "" when
# start does not reach it.
function(elvano_widgets_path start out)
  set(queue "${start}")
  set(seen "${start}")
  string(MAKE_C_IDENTIFIER "${start}" key)
  set(_path_${key} "${start}")
  set(found "")
  while(queue AND NOT found)
    list(POP_FRONT queue t)
    string(MAKE_C_IDENTIFIER "${t}" tkey)
    set(here "${_path_${tkey}}")
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t STREQUAL "Qt6::Widgets")
      set(found "${here}")
      break()
    endif()
    set(items "")
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(v ${t} ${prop})
      if(v)
        list(APPEND items ${v})
      endif()
    endforeach()
    foreach(item IN LISTS items)
      _elvano_link_item_names("${item}" names)
      foreach(name IN LISTS names)
        if(NOT TARGET "${name}")
          _elvano_is_widgets_file("${name}" widgets)
          if(widgets)
            set(found "${here} -> ${name}")
            break()
          endif()
          continue()
        endif()
        get_target_property(real "${name}" ALIASED_TARGET)
        if(NOT real)
          set(real "${name}")
        endif()
        if(real IN_LIST seen)
          continue()
        endif()
        list(APPEND seen "${real}")
        list(APPEND queue "${real}")
        string(MAKE_C_IDENTIFIER "${real}" rkey)
        set(_path_${rkey} "${here} -> ${real}")
      endforeach()
      if(found)
        break()
      endif()
    endforeach()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(elvano_check_no_widgets)
  set(bad "")
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t})
      message(FATAL_ERROR "elvano_check_no_widgets: there is no target ${t} (renamed? then rename it here too)")
    endif()
    elvano_widgets_path(${t} path)
    if(path)
      string(APPEND bad "\n  ${path}")
    endif()
  endforeach()
  if(bad)
    message(FATAL_ERROR "A target without a user interface links Qt Widgets:${bad}\n"
                        "Move what needs Qt Widgets into the ui target of that folder, or link it from there.")
  endif()
endfunction()
