# Runs in ctest after the discovery of tcp_sweep_silent_tests, which lists its cases here.
if(tcp_sweep_silent_tests_TESTS)
  set_tests_properties(${tcp_sweep_silent_tests_TESTS} PROPERTIES RESOURCE_LOCK nftables)
endif()
