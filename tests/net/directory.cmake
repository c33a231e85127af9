# Tests of the directory reader; included from tests/ctl, since the native build walks no
# tests/net (the reader is portable and runs natively as well as under Wine).
include_guard(GLOBAL)

tallix_add_test(NAME directory_reader_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/directory_reader_test.cpp
  LIBS tallix_directory)
