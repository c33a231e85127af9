# Tests of the directory reader; included from tests/ctl, since the native build walks no
# tests/net (the reader is portable and runs natively as well as under Wine).
include_guard(GLOBAL)

tallix_add_test(NAME directory_reader_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/directory_reader_test.cpp
  LIBS tallix_directory)

# Against a real domain controller: Samba, provisioned by the fixture's setup in the build tree
# and removed by its cleanup, also when a test failed. Its tests need a network namespace of
# their own (unshare -n), which the setup checks.
if(TALLIX_WINDOWS)
  set(TALLIX_DIRECTORY_DC ${CMAKE_BINARY_DIR}/directory-dc)
  tallix_add_test(NAME directory_samba_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/directory/directory_samba_test.cpp
            ${CMAKE_SOURCE_DIR}/tests/ctl/run_ctl.cpp
    LIBS tallix_backend_ldap tallix_store tallix_model tallix_files tallix_text tallix_platform
         tallix_test_support)
  target_compile_definitions(directory_samba_tests PRIVATE
    TALLIX_DIRECTORY_DC="${TALLIX_DIRECTORY_DC}")
  add_dependencies(directory_samba_tests tallixctl)
  set(samba_dc ${CMAKE_CURRENT_LIST_DIR}/directory/samba_dc.sh)
  add_test(NAME directory_dc_start COMMAND sh ${samba_dc} start ${TALLIX_DIRECTORY_DC})
  set_tests_properties(directory_dc_start PROPERTIES FIXTURES_SETUP samba_dc TIMEOUT 900
                       RESOURCE_LOCK samba_dc LABELS core)
  add_test(NAME directory_dc_stop COMMAND sh ${samba_dc} stop ${TALLIX_DIRECTORY_DC})
  set_tests_properties(directory_dc_stop PROPERTIES FIXTURES_CLEANUP samba_dc LABELS core)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/directory_fixture.cmake)
endif()
