# Runs in ctest after the discovery of directory_samba_tests: each of its cases needs the DC.
if(directory_samba_tests_TESTS)
  set_tests_properties(${directory_samba_tests_TESTS} PROPERTIES FIXTURES_REQUIRED samba_dc)
endif()
