# One static library per folder of a layer, in the order cmake/layers.txt gives. Each library sees
# the include root of its own folder and, through its links, those of the folders it builds on:
# an #include of a folder above, or beside it, does not compile.
#
# An include root is a folder of the build tree holding one link, <root>/<layer>/<folder>, to the
# source folder, so that code keeps including "engine/core/Engine.h" from the repository's layout.

set(MIRABELTO_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

# Gives `target` the include root of the source folder `folder` (relative to the repository),
# PUBLIC or PRIVATE as `scope` says.
function(mirabelto_include_root target scope folder)
  string(REPLACE "/" "_" root_name "${folder}")
  set(root "${MIRABELTO_INCLUDE_ROOTS}/${root_name}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
  # Paths compiled in (assert's __FILE__, debug information) name the sources, never this folder.
  target_compile_options(${target} ${scope} "-ffile-prefix-map=${root}=${PROJECT_SOURCE_DIR}")
endfunction()

# The library of a layer's folder: mirabelto_engine_core for engine/core.
function(mirabelto_folder_target out folder)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "mirabelto_${name}" PARENT_SCOPE)
endfunction()

# The folders of `layer` ("engine", "game") and, per folder, what it builds on, read from
# cmake/layers.txt: sets MIRABELTO_<layer>_FOLDERS and MIRABELTO_DEPS_<folder with _>.
function(mirabelto_read_layers layer)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/cmake/layers.txt")
  file(STRINGS "${PROJECT_SOURCE_DIR}/cmake/layers.txt" lines REGEX "^${layer}/[a-z_]+:")
  set(folders "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^:]+):(.*)$" _ "${line}")
    set(folder "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" deps)
    separate_arguments(deps UNIX_COMMAND "${deps}")
    list(APPEND folders "${folder}")
    string(REPLACE "/" "_" key "${folder}")
    set(MIRABELTO_DEPS_${key} "${deps}" PARENT_SCOPE)
  endforeach()
  set(MIRABELTO_${layer}_FOLDERS "${folders}" PARENT_SCOPE)
endfunction()

# Builds every folder of `layer` as its own library, linked to the libraries it builds on, and an
# umbrella target mirabelto_<layer> that links them all. Per-folder extras (outside libraries) are
# added by the layer's CMakeLists afterwards.
function(mirabelto_layer layer)
  mirabelto_read_layers(${layer})
  set(all "")
  foreach(folder IN LISTS MIRABELTO_${layer}_FOLDERS)
    mirabelto_folder_target(target "${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${target} STATIC ${sources})
    mirabelto_include_root(${target} PUBLIC "${folder}")
    string(REPLACE "/" "_" key "${folder}")
    foreach(dep IN LISTS MIRABELTO_DEPS_${key})
      if(dep MATCHES "/")
        mirabelto_folder_target(dep_target "${dep}")
      else()
        set(dep_target "mirabelto_${dep}")
      endif()
      target_link_libraries(${target} PUBLIC ${dep_target})
    endforeach()
    list(APPEND all ${target})
    if(NOT EMSCRIPTEN)
      mirabelto_headers_alone("${folder}" ${target})
    endif()
  endforeach()
  add_library(mirabelto_${layer} INTERFACE)
  target_link_libraries(mirabelto_${layer} INTERFACE ${all})
endfunction()

# Every header of `folder` compiled alone, twice in one file (it must bring what it uses and stand
# being included again), with the include roots and options of `links`: one object library per
# folder, gathered by the headers_alone target, which is not part of the default build.
function(mirabelto_headers_alone folder)
  if(NOT TARGET headers_alone)
    add_custom_target(headers_alone)
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  string(REPLACE "/" "_" name "${folder}")
  set(sources "")
  foreach(header IN LISTS headers)
    set(source "${CMAKE_BINARY_DIR}/headers-alone/${header}.cpp")
    set(text "#include \"${header}\"\n#include \"${header}\"\n")
    if(EXISTS "${source}")
      file(READ "${source}" old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${source}" "${text}")
    endif()
    list(APPEND sources "${source}")
  endforeach()
  add_library(headers_alone_${name} OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(headers_alone_${name} PRIVATE ${ARGN})
  add_dependencies(headers_alone headers_alone_${name})
endfunction()
