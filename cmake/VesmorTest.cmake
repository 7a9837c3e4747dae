# vesmor_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One Qt Test executable, run headless by ctest with a temporary HOME. A test
# that cannot run here (no server outside CI) exits with 77: a skip in ctest.
function(vesmor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test testsupport ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false"
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
endfunction()

# vesmor_add_pg_variant(name)
# A second run of test `name` on the PostgreSQL test server: `name_pg`, with
# VESMOR_TEST_KIND=pgsql, so every TempData of the program uses a fresh server
# database. The server comes from the VESMOR_PG_* variables scripts/test sets;
# without them the program starts a cluster of its own through
# scripts/pg-cluster. When none can be started the run is skipped (exit code
# 77, reason in its output), under CI=true it fails.
function(vesmor_add_pg_variant name)
  add_test(NAME ${name}_pg COMMAND ${name})
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false;VESMOR_TEST_KIND=pgsql"
    SKIP_RETURN_CODE 77
    TIMEOUT 900)
endfunction()
