# The include rules of src/, read off the targets the build defines, so that the test of
# the rules and the build can never disagree: the link lists in the folders'
# CMakeLists.txt are the one place that says which layer sees which.
#
#   lignara_write_include_rules(<header>)
#
# writes a C++ header that defines, in namespace lignara::test::generated:
#   kMayInclude     each folder of src/ built in this configuration -> the folders whose
#                   headers it may include: its own, and those of every library its
#                   targets link, directly or through a library that passes it on
#                   (PUBLIC or INTERFACE);
#   kQtFolders      the folders whose targets reach Qt;
#   kCli11Folders   the folders whose targets link CLI11;
#   kNotBuilt       folders of src/ with a CMakeLists.txt that this configuration leaves
#                   out (the windows without LIGNARA_BUILD_GUI): their files are checked
#                   by a build that has them.
# Call it after src/ has defined every target.

# The folder of src/ that `target` is built from, or "" for a target from elsewhere (an
# imported library, the bundle lignara_core defined in src/ itself).
function(_lignara_folder_of target out)
  set(folder "")
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported)
    get_target_property(dir ${target} SOURCE_DIR)
    cmake_path(GET dir PARENT_PATH parent)
    if(parent STREQUAL "${PROJECT_SOURCE_DIR}/src")
      cmake_path(GET dir FILENAME folder)
    endif()
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# What an entry of a link list names: a target, aliases resolved, or the bare name of a
# library this folder cannot see as a target (an imported one is known only below the
# folder that found it, such as Qt6::Widgets or CLI11::CLI11). "" for entries that a
# dependant neither compiles nor links against ($<LINK_ONLY:...>, the directory markers
# ::@...) and for the *-NOTFOUND of an empty list.
function(_lignara_linked_target entry out)
  set(result "")
  if(entry MATCHES "^\\$<" OR entry MATCHES "^::@" OR entry MATCHES "-NOTFOUND$")
    set(result "")
  elseif(TARGET "${entry}")
    get_target_property(aliased "${entry}" ALIASED_TARGET)
    if(aliased)
      set(result ${aliased})
    else()
      set(result ${entry})
    endif()
  else()
    set(result ${entry})
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Every library whose headers `target`'s sources see through its links: its direct links
# of any kind, then what each of those passes on. Returned in `out`.
function(_lignara_visible_targets target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  set(pending "")
  foreach(entry IN LISTS direct passed)
    _lignara_linked_target("${entry}" t)
    if(t)
      list(APPEND pending ${t})
    endif()
  endforeach()
  set(seen "")
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(passed ${t} INTERFACE_LINK_LIBRARIES)
    foreach(entry IN LISTS passed)
      _lignara_linked_target("${entry}" next)
      if(next)
        list(APPEND pending ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# A C++ initializer of a set of strings from a CMake list: {"a", "b"}.
function(_lignara_string_set list out)
  set(text "")
  foreach(item IN LISTS list)
    if(text)
      string(APPEND text ", ")
    endif()
    string(APPEND text "\"${item}\"")
  endforeach()
  set(${out} "{${text}}" PARENT_SCOPE)
endfunction()

function(lignara_write_include_rules header)
  set(src ${PROJECT_SOURCE_DIR}/src)
  get_directory_property(built DIRECTORY ${src} SUBDIRECTORIES)

  set(rows "")
  set(qt_folders "")
  set(cli11_folders "")
  foreach(dir IN LISTS built)
    cmake_path(GET dir FILENAME folder)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    set(may_include ${folder})
    foreach(target IN LISTS targets)
      _lignara_visible_targets(${target} visible)
      foreach(t IN LISTS visible)
        set(other "")
        if(TARGET ${t})
          _lignara_folder_of(${t} other)
        endif()
        if(other)
          list(APPEND may_include ${other})
        elseif(t MATCHES "^Qt6?::")
          list(APPEND qt_folders ${folder})
        elseif(t MATCHES "^CLI11::")
          list(APPEND cli11_folders ${folder})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES may_include)
    list(SORT may_include)
    _lignara_string_set("${may_include}" set_text)
    string(APPEND rows "    {\"${folder}\", ${set_text}},\n")
  endforeach()
  list(REMOVE_DUPLICATES qt_folders)
  list(REMOVE_DUPLICATES cli11_folders)

  # Folders with a build of their own that this configuration did not add.
  set(not_built "")
  file(GLOB entries LIST_DIRECTORIES true ${src}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT dir IN_LIST built)
      cmake_path(GET dir FILENAME folder)
      list(APPEND not_built ${folder})
    endif()
  endforeach()

  _lignara_string_set("${qt_folders}" LIGNARA_QT_FOLDERS)
  _lignara_string_set("${cli11_folders}" LIGNARA_CLI11_FOLDERS)
  _lignara_string_set("${not_built}" LIGNARA_NOT_BUILT)
  set(LIGNARA_MAY_INCLUDE_ROWS "${rows}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include_rules.h.in ${header} @ONLY)
endfunction()
