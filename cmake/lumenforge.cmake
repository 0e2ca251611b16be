# Build helpers shared by every folder.

# lf_library(NAME [DIRS subdir...] [LIBS lib...])
# A static library of every .cpp/.c file in the current folder (and the named subfolders),
# main.cpp excepted. A folder with no sources yet gives an interface library, so later work
# only adds files.
function(lf_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(dir . ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# The environment that pins GL to Mesa's llvmpipe software rasteriser.
set(LF_SOFTWARE_GL_ENV "LIBGL_ALWAYS_SOFTWARE=1;GALLIUM_DRIVER=llvmpipe")

# lf_tests([LIBS lib...])
# The test_*.cpp files of the current folder, built into one test program per folder (linked with
# GoogleTest and LIBS), each file still its own ctest test: the file's objects are an object
# library named <folder>_<file> (what a folder's CMakeLists.txt adds definitions, libraries and
# dependencies to), and its test runs the folder's program on the file's test suites alone
# (--gtest_filter). A line "// ctest-labels: a b" in the file gives its labels. Every test runs
# with its own HOME and XDG folders inside the build tree, so no test touches the real user's files.
function(lf_tests)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT tests)
    return()
  endif()
  # GoogleTest's headers, parsed once for every test file of the build (the tests' options are
  # the same everywhere): the better part of a test file's compile time otherwise.
  if(NOT TARGET lf_gtest_pch)
    add_library(lf_gtest_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(lf_gtest_pch PUBLIC GTest::gtest GTest::gmock)
    target_precompile_headers(lf_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    # The header serves only files with the same macros: SDL's flags bring _REENTRANT to some (a
    # name glibc no longer acts on), so every test file has it.
    target_compile_definitions(lf_gtest_pch PUBLIC _REENTRANT)
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(program "${prefix}_tests")
  add_executable(${program} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${program} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(objects)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" base "${base}")
    set(exe "${prefix}_${base}")
    add_library(${exe} OBJECT ${src})
    target_link_libraries(${exe} PUBLIC ${A_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${exe} PRIVATE _REENTRANT)
    target_precompile_headers(${exe} REUSE_FROM lf_gtest_pch)
    target_link_libraries(${program} PRIVATE ${exe})
    list(APPEND objects ${exe})
    # The file's suites: TEST(Suite, ...), TEST_F(Suite, ...), TEST_P(Suite, ...) (whose names
    # carry an instantiation's prefix).
    file(STRINGS ${src} test_lines REGEX "^[ ]*(TEST|TEST_F|TEST_P)\\([ ]*[A-Za-z0-9_]+[ ]*,")
    set(filter)
    foreach(line ${test_lines})
      string(REGEX REPLACE "^[ ]*TEST(_F|_P)?\\([ ]*([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      if(NOT "${suite}.*" IN_LIST filter)
        list(APPEND filter "${suite}.*" "*/${suite}.*")
      endif()
    endforeach()
    if(NOT filter)
      message(FATAL_ERROR "${src}: no TEST, TEST_F or TEST_P line found for its test's filter")
    endif()
    list(JOIN filter ":" filter)
    file(STRINGS ${src} label_line REGEX "^// ctest-labels:" LIMIT_COUNT 1)
    string(REGEX REPLACE "^// ctest-labels:[ ]*" "" labels "${label_line}")
    separate_arguments(labels)
    add_test(NAME ${exe} COMMAND ${program} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(pixel OFF)
    if("pixel" IN_LIST labels)
      set(pixel ON)
    endif()
    _lf_test_env(${exe} ${pixel} env)
    # The limit: LF_TEST_TIMEOUT seconds (tests/CMakeLists.txt), else 300.
    set(limit 300)
    if(LF_TEST_TIMEOUT)
      set(limit ${LF_TEST_TIMEOUT})
    endif()
    set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT ${limit} ENVIRONMENT "${env}")
  endforeach()
  # Done once the folder's CMakeLists.txt has been read (it may add to the files' targets and
  # tests). (A deferred call reads its arguments when it runs: the names go in as text.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _lf_tests_finish ${program} ${objects})")
endfunction()

# The environment of a unit test NAME: its own HOME and XDG folders (made here), the source and build
# folders, SDL's dummy drivers, and with PIXEL Mesa's software rasteriser (exact pixel values are its
# own, GPU or not).
function(_lf_test_env name pixel out)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home})
  set(env "HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;LF_SOURCE_DIR=${PROJECT_SOURCE_DIR};LF_BINARY_DIR=${CMAKE_BINARY_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  if(pixel)
    list(APPEND env ${LF_SOFTWARE_GL_ENV})
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# The folder's program, once its files are set: it exports its symbols when one of its files' object
# libraries does (handler modules take them from the test program), and it gets one more test, named
# after it, that runs it whole in one process (label "whole"), so that state one test leaves behind
# fails a later one. That test carries the labels of its files that choose where tests run (window,
# content, longrun, familyrun, fuzz), their resource locks, the software GL of pixel files, and as
# its limit the sum of theirs, at most half an hour (the slowest, the content's, takes some minutes).
function(_lf_tests_finish program)
  set(labels whole)
  set(locks)
  set(limit 0)
  set(pixel OFF)
  foreach(object ${ARGN})
    get_target_property(exports ${object} ENABLE_EXPORTS)
    if(exports)
      set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
    endif()
    get_test_property(${object} LABELS file_labels)
    foreach(label ${file_labels})
      if(label MATCHES "^(window|content|longrun|familyrun|fuzz)$" AND NOT label IN_LIST labels)
        list(APPEND labels ${label})
      endif()
    endforeach()
    if("pixel" IN_LIST file_labels)
      set(pixel ON)
    endif()
    get_test_property(${object} TIMEOUT file_limit)
    math(EXPR limit "${limit} + ${file_limit}")
    get_test_property(${object} RESOURCE_LOCK file_locks)
    if(file_locks)
      list(APPEND locks ${file_locks})
    endif()
  endforeach()
  if(TEST ${program})
    message(FATAL_ERROR "${program}: a test of that name is already there")
  endif()
  add_test(NAME ${program} COMMAND ${program} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  _lf_test_env(${program} ${pixel} env)
  if(limit GREATER 1800)
    set(limit 1800)
  endif()
  set_tests_properties(${program} PROPERTIES LABELS "${labels}" TIMEOUT ${limit} ENVIRONMENT "${env}")
  # A whole run that needs no window, no fuzzer and no long run already runs every one of its files'
  # suites in the optimised build's tests: its files' own tests carry "inwhole", which that stage
  # leaves out (the sanitised build's tests run them file by file).
  if(NOT labels MATCHES "(^|;)(window|longrun|familyrun|fuzz)(;|$)")
    foreach(object ${ARGN})
      get_test_property(${object} LABELS file_labels)
      set_tests_properties(${object} PROPERTIES LABELS "${file_labels};inwhole")
    endforeach()
  endif()
  if(locks)
    list(REMOVE_DUPLICATES locks)
    set_tests_properties(${program} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# lf_backend_library(NAME GENERIC DIR [LIBS lib...])
# A backend: a static library of the .cpp files of the subfolder DIR, beside its generic library
# GENERIC. The generic library declares what the backend defines (the factories it calls) and the
# backend builds on the generic library: the two link each other, a cycle CMake links in both
# orders, so a program that links the generic library gets its backend.
function(lf_backend_library name generic dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${generic} ${A_LIBS})
  target_link_libraries(${generic} PUBLIC ${name})
endfunction()

# lf_embed_lua_chunk(TARGET SCRIPT SYMBOL [CHUNKNAME name])
# Compiles SCRIPT (a .lua file beside the code that loads it) at build time with our own
# interpreter and adds its binary chunk to TARGET as the byte array SYMBOL (SYMBOL_size bytes),
# declared in the generated header "SYMBOL.h" on TARGET's include path. CHUNKNAME is the name
# the chunk carries in error messages (default "=SYMBOL").
function(lf_embed_lua_chunk target script symbol)
  cmake_parse_arguments(A "" "CHUNKNAME" "" ${ARGN})
  if(NOT A_CHUNKNAME)
    set(A_CHUNKNAME "=${symbol}")
  endif()
  get_filename_component(script_path ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/luachunks)
  set(base ${out_dir}/${symbol})
  add_custom_command(
    OUTPUT ${base}.cpp ${base}.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND luachunk ${script_path} ${base} ${symbol} ${A_CHUNKNAME}
    DEPENDS luachunk ${script_path}
    COMMENT "Compiling ${script} into ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${base}.cpp ${base}.h)
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()

# lf_write_game_links(OUTPUT)
# Writes, when the build is generated, one line per target made in a folder under game/: its name,
# its folder (relative to the source tree) and its direct link dependencies as the build links them
# (LINK_LIBRARIES; an interface library's INTERFACE_LINK_LIBRARIES), separated by tabs, the
# dependencies by ";". The layer check (tests/core/platform/test_layering.cpp) reads it: CMake links
# a cycle of static libraries by itself, so only the links show one. Called once every folder is added.
function(lf_write_game_links output)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(lines "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT folder MATCHES "^game/")
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        set(links "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
      elseif(type MATCHES "_LIBRARY$|^EXECUTABLE$")
        set(links "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>")
      else()
        continue()
      endif()
      string(APPEND lines "${target}\t${folder}\t${links}\n")
    endforeach()
  endwhile()
  file(GENERATE OUTPUT ${output} CONTENT "${lines}")
endfunction()
