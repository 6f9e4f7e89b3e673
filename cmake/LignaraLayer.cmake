# One library per layer of the core.
#
#   lignara_layer(<name> [SOURCES <file>...] [DEPENDS <layer>...] [PRIVATE_LIBS <target>...])
#
# builds lignara_<name> (alias lignara::<name>) from the listed sources of src/<name>/ and
# links the layers below it that it names. Its headers are reached as "<name>/file.h"
# through an include folder of its own, which holds src/<name> alone: a file of a lower
# layer that includes a header of a higher one does not compile, because the higher
# layer's folder is on no include path of the lower one. A layer without sources (headers
# only) is an interface library.
set(LIGNARA_LAYERS "" CACHE INTERNAL "The core's layer targets, lowest first")

# The include folder that holds src/<name> alone, as <folder>/<name>; returned in `out`.
function(lignara_include_root name out)
  set(include_root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_root})
  if(NOT EXISTS ${include_root}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${include_root}/${name} SYMBOLIC)
  endif()
  set(${out} ${include_root} PARENT_SCOPE)
endfunction()

function(lignara_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;PRIVATE_LIBS")
  set(target lignara_${name})
  lignara_include_root(${name} include_root)
  list(TRANSFORM arg_DEPENDS PREPEND lignara:: OUTPUT_VARIABLE deps)
  if(arg_SOURCES)
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${deps})
    if(arg_PRIVATE_LIBS)
      target_link_libraries(${target} PRIVATE ${arg_PRIVATE_LIBS})
    endif()
    lignara_target_options(${target})
    if(LIGNARA_SANITIZE)
      # Whoever links an instrumented layer needs the sanitizer runtimes too.
      target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
  add_library(lignara::${name} ALIAS ${target})
  set(LIGNARA_LAYERS ${LIGNARA_LAYERS} ${target} CACHE INTERNAL "")
endfunction()
