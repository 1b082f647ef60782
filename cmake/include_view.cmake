# tolvex_include_view(<name> <path>...): an INTERFACE target whose include folder holds
# only the named files and folders of the source tree, each at its own path. A target that
# links it includes "platform/kernel/profile.h" as everywhere else, and cannot include what
# the view does not name: the build, not discipline, keeps each layer to what it may use.
function(tolvex_include_view name)
  set(view ${CMAKE_BINARY_DIR}/include/${name})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${view})
endfunction()
