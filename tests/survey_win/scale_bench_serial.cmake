# Runs in ctest after the discovery of scale_bench_tests, which lists its cases here.
if(scale_bench_tests_TESTS)
  set_tests_properties(${scale_bench_tests_TESTS} PROPERTIES RUN_SERIAL TRUE)
endif()
