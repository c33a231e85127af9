# Test helpers shared by every tests/<layer>/CMakeLists.txt.
#
#   tallix_add_test(NAME name SOURCES a.cpp b.cpp LIBS tallix_model [GUI] [LOCK resource]
#                   [ENV VAR=value ...])
#
# Builds one GoogleTest executable and registers each of its tests with ctest. In the
# cross build the tests run under Wine through the emulator wrapper; GUI marks tests
# that need a display (they get the label "gui", all others "core"); LOCK names a resource
# that the target's tests share with others of the same lock, so that they run one at a time.

include(GoogleTest)

if(TALLIX_WINDOWS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # gtest-all.cc dominates the cross build; it needs no optimisation.
  target_compile_options(gtest PRIVATE -O0)
  target_compile_options(gtest_main PRIVATE -O0)
  set(TALLIX_GTEST_MAIN gtest_main)
  set(TALLIX_GTEST gtest)

  # A throw-away Wine prefix inside the build tree, made before any test is discovered.
  set(TALLIX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
  # Wine rewrites system.reg whenever its server ends, so a stamp of our own tells when the
  # prefix was made: a changed script makes it anew.
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/wineprefix.stamp
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh ${TALLIX_WINEPREFIX}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/wineprefix.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh
    COMMENT "Creating the Wine prefix for the tests")
  add_custom_target(wineprefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wineprefix.stamp)
else()
  find_package(GTest REQUIRED)
  set(TALLIX_GTEST_MAIN GTest::gtest_main)
  set(TALLIX_GTEST GTest::gtest)
endif()

function(tallix_add_test)
  cmake_parse_arguments(T "GUI;OWN_MAIN" "NAME;LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${TALLIX_GTEST})
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${TALLIX_GTEST_MAIN})
  endif()
  target_compile_definitions(${T_NAME} PRIVATE TALLIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    # GUI tests share one desktop, cursor and focus: they run one at a time.
    set(props LABELS gui RESOURCE_LOCK desktop)
  else()
    set(props LABELS core)
    if(T_LOCK)
      list(APPEND props RESOURCE_LOCK ${T_LOCK})
    endif()
  endif()
  # A hung test fails after five minutes instead of holding the whole run.
  list(APPEND props TIMEOUT 300)
  if(T_ENV)
    # The discovery step passes a list of variables on as separate properties: one only.
    list(LENGTH T_ENV env_count)
    if(env_count GREATER 1)
      message(FATAL_ERROR "${T_NAME}: one ENV variable at most (${T_ENV}); give the test the "
                          "others as compile definitions")
    endif()
    list(APPEND props ENVIRONMENT "${T_ENV}")
    # Wine keeps the user's regional settings in the prefix's registry and rewrites them when
    # a process starts under another locale: a test of its own locale runs alone.
    if(TALLIX_WINDOWS AND "${T_ENV}" MATCHES "LC_ALL=")
      list(APPEND props RUN_SERIAL TRUE)
    endif()
  endif()
  if(TALLIX_WINDOWS)
    add_dependencies(${T_NAME} wineprefix)
  endif()
  # A test program built twice for two environments has the same test names twice, and the
  # properties of one would reach the other's tests: such tests carry their program's name.
  set(prefix "")
  if(T_ENV)
    set(prefix "${T_NAME}/")
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${prefix}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${props})
endfunction()
