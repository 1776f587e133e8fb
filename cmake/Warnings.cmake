# Warnings for every target of ours, and the sanitizer switch.
add_compile_options(-Wall -Wextra)
if(TELVORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# telvora_core_library(NAME SOURCES...): a core library that must stay free of Qt.
function(telvora_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# telvora_test(NAME [QT] SOURCES... LIBS libs... [LABELS labels...] [RUN_UNDER cmd...]): one
# GoogleTest program; QT gives it a main() that makes the QApplication first; RUN_UNDER runs
# it through a program of its own (dbus-run-session --: a private session bus).
function(telvora_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS;RUN_UNDER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    # Qt tests get a main() that makes the QApplication (tests/support/qt_test_main.cpp).
    target_link_libraries(${name} PRIVATE ${T_LIBS} tv_qt_test_main GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TELVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TELVORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${T_RUN_UNDER} $<TARGET_FILE:${name}>)
  # No test reaches the user's session bus: only those that start their own have one.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TELVORA_CONFIG=${PROJECT_BINARY_DIR}/test-home/telvora.ini;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/telvora-tests-have-no-session-bus"
                                          TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# telvora_fuzz_target(NAME SOURCES... LIBS libs...): a libFuzzer target, built only with
# TELVORA_FUZZ=ON and clang. scripts/fuzz.sh runs every fuzz_* it finds.
function(telvora_fuzz_target name)
  if(NOT TELVORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
if(TELVORA_FUZZ)
  # Libraries linked into fuzz targets carry the coverage instrumentation too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
