# Each layer's headers are reachable only through the include root of its own library: a
# folder under build/include that holds nothing but a link, named after the layer, to its
# source folder. A target that includes a header of a layer it does not link (directly or
# through what it links) fails to compile.
#
#   tallix_layer(NAME model SOURCES a.cpp ... LINKS tallix_text ...)  ->  library tallix_model
#
# ROOT names the layer folder when it holds several libraries (src/backends: one a service):
#   tallix_layer(NAME backend_wmi ROOT backends ...)  ->  tallix_backend_wmi, "backends/..."

function(tallix_layer_include_root target layer)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  if(NOT EXISTS ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

function(tallix_layer)
  cmake_parse_arguments(L "" "NAME;ROOT" "SOURCES;LINKS" ${ARGN})
  if(NOT L_ROOT)
    set(L_ROOT ${L_NAME})
  endif()
  add_library(tallix_${L_NAME} STATIC ${L_SOURCES})
  tallix_layer_include_root(tallix_${L_NAME} ${L_ROOT})
  if(L_LINKS)
    target_link_libraries(tallix_${L_NAME} PUBLIC ${L_LINKS})
  endif()
endfunction()
