# Discovery by address range: the range parser (portable) and the TCP sweep (Windows).
# The native build walks no src/net, so src/ctl includes this file; src/net may include it
# too: the guard defines the targets once.
include_guard(GLOBAL)

# Both reach their headers through the include root of the net layer ("net/...").
add_library(tallix_address_range STATIC ${CMAKE_CURRENT_LIST_DIR}/address_range.cpp)
tallix_layer_include_root(tallix_address_range net)
target_link_libraries(tallix_address_range PUBLIC tallix_base)

if(TALLIX_WINDOWS)
  add_library(tallix_tcp_sweep STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tcp_sweep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reverse_lookups.cpp)
  tallix_layer_include_root(tallix_tcp_sweep net)
  target_link_libraries(tallix_tcp_sweep PUBLIC tallix_platform tallix_base ws2_32)
endif()
