# Tests of discovery by address range; included from tests/ctl, since the native build walks
# no tests/net (the parser is portable and runs natively as well as under Wine).
include_guard(GLOBAL)

tallix_add_test(NAME address_range_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_range_test.cpp
  LIBS tallix_address_range)

if(TALLIX_WINDOWS)
  tallix_add_test(NAME tcp_sweep_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tcp_sweep_test.cpp ${CMAKE_CURRENT_LIST_DIR}/loopback.cpp
    LIBS tallix_tcp_sweep tallix_address_range)
  # Silent addresses come from nftables rules on loopback: these tests never run at once.
  tallix_add_test(NAME tcp_sweep_silent_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tcp_sweep_silent_test.cpp ${CMAKE_CURRENT_LIST_DIR}/loopback.cpp
    LIBS tallix_tcp_sweep tallix_address_range)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/nftables_lock.cmake)
endif()
