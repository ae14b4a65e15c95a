# qv_library(name SOURCES ... DEPS ...): one static library per module, included as "module/file.h".
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qv_test(name [LABEL label] SOURCES ... DEPS ...): a GoogleTest executable registered with
# CTest; the label is "unit" unless told (integration tests run the real programs).
function(qv_test name)
  cmake_parse_arguments(ARG "" "LABEL;LAUNCHER" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QV_PROGRAM_DIR="${QV_PROGRAM_DIR}")
  if(ARG_LAUNCHER)
    # Read by the test discovery: the listing and each test run go through it.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
  endif()
  if(ARG_LABEL STREQUAL "unit")
    set_property(GLOBAL APPEND PROPERTY QV_UNIT_TESTS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT TZ=America/Sao_Paulo LABELS ${ARG_LABEL})
endfunction()
