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
# One test program per test_*.cpp file in the current folder, linked with GoogleTest and LIBS.
# A line "// ctest-labels: a b" in the file gives its labels. Every test runs with its own
# HOME and XDG folders inside the build tree, so no test touches the real user's files.
function(lf_tests)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" base "${base}")
    set(exe "${prefix}_${base}")
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    file(STRINGS ${src} label_line REGEX "^// ctest-labels:" LIMIT_COUNT 1)
    string(REGEX REPLACE "^// ctest-labels:[ ]*" "" labels "${label_line}")
    separate_arguments(labels)
    set(home ${CMAKE_BINARY_DIR}/testhome/${exe})
    file(MAKE_DIRECTORY ${home})
    add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(env "HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;LF_SOURCE_DIR=${PROJECT_SOURCE_DIR};LF_BINARY_DIR=${CMAKE_BINARY_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
    if("pixel" IN_LIST labels)
      # Exact pixel values are those of Mesa's software rasteriser, GPU or not.
      list(APPEND env ${LF_SOFTWARE_GL_ENV})
    endif()
    set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "${env}")
  endforeach()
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
