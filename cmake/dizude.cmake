# Build helpers shared by every module: one library per folder, one test program per tests/ folder.
# An install (cmake --install <build> --prefix P) lays the programs out as the build does, in P/bin
# with their resources beside them; the shared libraries go to P/lib, found from bin and lib alike.
include(GNUInstallDirs)
set(DZ_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

# dz_add_library(<name> [SHARED|STATIC] [DEPS <targets>...])
# Builds every .cpp of the calling folder (not of its subfolders) into one library.
# A library that a shared library links must be shared itself: a static one would be copied into
# every shared library and program that links it, and a process would hold two of its objects
# (two message queues, two clocks). So the Qt-free platform layers are shared; only libraries that
# nothing shared links (the window layer, the programs' own parts, test support) are static.
function(dz_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_SHARED)
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "${DZ_INSTALL_RPATH}")
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endfunction()

# Every target the project's folders define (called once every folder has been read).
function(_dz_project_targets out)
  set(all)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The targets of ours that compile sources: libraries and programs, without the precompiled
# headers' own targets.
function(_dz_compiled_targets out)
  _dz_project_targets(targets)
  set(compiled)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       AND NOT target MATCHES "^dz_pch_")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

# The check of the rule above, once every folder has been read: a shared library of ours that
# links a static one of ours stops the configure.
function(dz_check_shared_links)
  set(bad)
  _dz_project_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    get_target_property(deps ${target} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(dep_type ${dep} TYPE)
        get_target_property(dep_imported ${dep} IMPORTED)
        if(dep_type STREQUAL "STATIC_LIBRARY" AND NOT dep_imported)
          list(APPEND bad "${target} -> ${dep}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(bad)
    message(FATAL_ERROR "Shared libraries linking static ones (each process would hold two copies): ${bad}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dz_check_shared_links)

# dz_add_program(<name> [DEPS <targets>...]) builds every .cpp of the calling folder into a program.
# Every program of the system lands in one folder, <build>/bin, where each finds the others.
function(dz_add_program name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
                                           INSTALL_RPATH "${DZ_INSTALL_RPATH}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# dz_add_tests(<name> [DEPS <targets>...] [ALONE <suites>...]) builds tests/*.cpp of the calling
# folder into one GoogleTest program and registers its tests with CTest (dz_register_gtests),
# labelled with the program's name (ctest -L <name> runs one module's tests).
function(dz_add_tests name)
  if(NOT DZ_TESTS OR (DZ_TSAN AND NOT name IN_LIST DZ_TSAN_TESTS))
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A position-independent test program is relocated at each start: millions of relative
  # relocations in a large window test program, about a CPU-second under the address sanitizer.
  # Linked at a fixed address it starts without them. The thread sanitizer keeps its default.
  if(NOT DZ_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(DZ_TSAN)
    add_dependencies(dz_tsan_tests ${name})
  endif()
  dz_register_gtests(${name} ALONE ${ARG_ALONE})
endfunction()

# dz_register_gtests(<program> [ALONE <suites>...]) registers a GoogleTest program's tests with
# CTest when CTest starts: one test per suite, named <program>.<suite>, or per case for the suites
# named in ALONE (those that need a fresh process for each case), labelled with the program's name.
# The sanitizer build also runs each program's cases once in one process in shuffled order
# (<program>.shuffled), so that a case that depends on the order of the cases shows. Window tests
# run offscreen.
function(dz_register_gtests name)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  set(shuffled)
  if(NOT DZ_TSAN)
    set(shuffled SHUFFLED)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==])
dz_gtest_suites(PROGRAM [==[$<TARGET_FILE:${name}>]==] NAME ${name}
                LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==]
                RESULTS [==[${PROJECT_BINARY_DIR}/test-results]==]
                DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                ALONE ${ARG_ALONE} ${shuffled}
                ENVIRONMENT QT_QPA_PLATFORM=offscreen)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# dz_add_fuzz(<name> SOURCE <file> [DEPS <targets>...])
# A fuzz target defines LLVMFuzzerTestOneInput. The tests replay it over fuzz/corpus/<name>/
# with any compiler; with clang and DZ_FUZZ it is also built as a libFuzzer program.
function(dz_add_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  # The replays parse in one thread: the thread-sanitizer build leaves them out.
  if(DZ_TESTS AND NOT DZ_TSAN)
    add_executable(${name}_replay ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/testing/fuzz/ReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz_replay.${name}
      COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  if(DZ_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzz ${ARG_SOURCE})
    # Compiled with the fuzzer's own instrumentation, which the shared precompiled headers lack.
    set_target_properties(${name}_fuzz PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPS})
    add_dependencies(dz_fuzz ${name}_fuzz)
  endif()
endfunction()

# dz_add_bench(<name> [DEPS <targets>...]) builds a Google Benchmark program from bench/<name>.cpp.
function(dz_add_bench name)
  if(NOT DZ_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# dz_run_on_display(<tests>) runs a test program of dz_add_tests once more on a real X server
# (Xvfb at 1600 x 1200, no window manager), where stacking and painting faults show that the
# offscreen platform hides. Its pictures go to the build's gallery-x11 folder. The runs take turns
# (one X server at a time).
function(dz_run_on_display name)
  if(NOT TARGET ${name} OR DZ_TSAN)
    return()
  endif()
  find_program(DZ_XVFB_RUN xvfb-run)
  if(NOT DZ_XVFB_RUN)
    message(WARNING "xvfb-run is missing (scripts/install-deps installs it): ${name} runs offscreen only")
    return()
  endif()
  add_test(NAME ${name}.x11
    COMMAND ${DZ_XVFB_RUN} -a -s "-screen 0 1600x1200x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.x11 PROPERTIES
    LABELS "${name};x11"
    RESOURCE_LOCK xvfb
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;DZ_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery-x11")
endfunction()

# dz_path_definitions(<target> <NAME="value">...) gives the target's sources that use NAME, directly
# or through a header beside them, a path of this checkout or its build. The path itself is compiled
# only into a small generated source of the target; the users see NAME as that source's constant
# (a `const char[]`), declared by a generated header that holds no path. The compiler cache keys
# on a source's definitions and included files, so every source but the small one still hits the
# cache in a clone of the tree in another folder (what CI builds).
function(dz_path_definitions target)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" prefix "dz_path_${target}")
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  file(GLOB_RECURSE headers ${dir}/*.h)
  foreach(def IN LISTS ARGN)
    string(REGEX MATCH "^[A-Za-z_0-9]+" name "${def}")
    set(header_names)
    foreach(header IN LISTS headers)
      file(STRINGS ${header} hits REGEX "${name}")
      if(hits)
        get_filename_component(header_name ${header} NAME)
        list(APPEND header_names ${header_name})
      endif()
    endforeach()
    set(users)
    foreach(src IN LISTS srcs)
      if(src MATCHES "/dz_paths/")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      file(READ ${src} text)
      set(uses OFF)
      if(text MATCHES "${name}")
        set(uses ON)
      endif()
      foreach(header_name IN LISTS header_names)
        if(text MATCHES "[/\"]${header_name}\"")
          set(uses ON)
        endif()
      endforeach()
      if(uses)
        list(APPEND users ${src})
      endif()
    endforeach()
    if(NOT users)
      message(FATAL_ERROR "dz_path_definitions: no source of ${target} uses ${name}")
    endif()
    string(REGEX REPLACE "^[A-Za-z_0-9]+=" "" value "${def}")
    set(symbol ${prefix}_${name})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/dz_paths/${symbol})
    file(GENERATE OUTPUT ${out}.h CONTENT "#pragma once\nextern const char ${symbol}[];\n")
    file(GENERATE OUTPUT ${out}.cpp CONTENT "extern const char ${symbol}[] = ${value};\n")
    target_sources(${target} PRIVATE ${out}.cpp)
    set_source_files_properties(${out}.cpp TARGET_DIRECTORY ${target} PROPERTIES
      GENERATED TRUE SKIP_PRECOMPILE_HEADERS ON)
    set_property(SOURCE ${users} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
      "${name}=${symbol}")
    # The declaration comes first, so these few sources go without the precompiled header.
    set_property(SOURCE ${users} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
      -include ${out}.h)
    set_property(SOURCE ${users} TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

# Precompiled headers (DZ_PCH): four donor targets precompile the standard headers most of the
# tree includes, with Qt Widgets for the targets that link it and with GoogleTest and GoogleMock for
# the ones that link those. Once every folder has been read, each target of ours takes the donor
# that matches what it links. A target that adds definitions the headers depend on would fail on
# -Winvalid-pch rather than silently parse them again.
set(DZ_PCH_STD <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint>
    <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <system_error> <thread> <vector>)
set(DZ_PCH_WIDGETS <QApplication> <QImage> <QPainter> <QPointer> <QWidget>)
set(DZ_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)
if(DZ_PCH)
  set(_dz_pch_dummy ${PROJECT_BINARY_DIR}/dz_pch_dummy.cpp)
  file(WRITE ${_dz_pch_dummy} "// The precompiled headers' donor targets compile only their header.\n")
  set(kinds std widgets)
  if(DZ_TESTS)
    list(APPEND kinds std_gtest widgets_gtest)
  endif()
  foreach(kind IN LISTS kinds)
    add_library(dz_pch_${kind} OBJECT ${_dz_pch_dummy})
    set(headers ${DZ_PCH_STD})
    if(kind MATCHES "widgets")
      target_link_libraries(dz_pch_${kind} PRIVATE Qt6::Widgets)
      list(APPEND headers ${DZ_PCH_WIDGETS})
    endif()
    if(kind MATCHES "gtest")
      target_link_libraries(dz_pch_${kind} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers ${DZ_PCH_GTEST})
    endif()
    target_precompile_headers(dz_pch_${kind} PRIVATE ${headers})
  endforeach()
endif()

# Every target the link of <target> reaches, by name (ours and imported ones).
function(_dz_link_closure target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${item} LINK_LIBRARIES)
      if(libs)
        list(APPEND todo ${libs})
      endif()
    endif()
    get_target_property(libs ${item} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(dz_assign_precompiled_headers)
  if(NOT DZ_PCH)
    return()
  endif()
  _dz_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(own_pch_off ${target} DISABLE_PRECOMPILE_HEADERS)
    if(NOT srcs MATCHES "\\.cpp" OR own_pch_off)
      continue()
    endif()
    _dz_link_closure(${target} closure)
    set(kind std)
    if("Qt6::Widgets" IN_LIST closure)
      set(kind widgets)
    endif()
    if("GTest::gtest" IN_LIST closure OR "GTest::gmock" IN_LIST closure)
      string(APPEND kind _gtest)
    endif()
    if(TARGET dz_pch_${kind})
      target_precompile_headers(${target} REUSE_FROM dz_pch_${kind})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dz_assign_precompiled_headers)

# Batches (DZ_UNITY): the sources of each target of ours are compiled in batches of up to
# DZ_UNITY_BATCH files, one compiler run per batch, so the templates and inline code the files share
# are instantiated and generated once per batch instead of once per file (most of a file's compile
# time here, above all under the sanitizers). A batch file includes its sources by their path from
# the tree's root, so a clone of the tree in another folder hits the compiler cache.
#
# Files of one batch see each other's names at file scope. Helpers in anonymous namespaces often
# share a name (a test's kSite, a reader's MsLeft), so a file joins a batch only when none of the
# names it declares at the start of a line (the format puts every declaration at file scope there)
# is declared there by a file of the batch already. A namespace brought in (using namespace) reaches
# every file after it in the batch, so the files that bring namespaces in come last, and only those
# that bring the same ones share a batch: the others never see a name they did not ask for. A clash
# the scan misses is a compile error, never a silent change: name the helper apart or share it. A
# source with definitions or options of its own (dz_path_definitions) is compiled alone, as is every
# source of a target whose DZ_UNITY property is OFF.

# The names <file> declares at file scope: macros, types, aliases and the first unqualified name of
# each declaration that starts a line. Macro calls (all capitals) and what is not a name are left
# out; qualified definitions (CFoo::Bar) belong to their class and cannot clash.
function(_dz_file_scope_names file out)
  get_property(known GLOBAL PROPERTY "_dz_names:${file}" SET)
  if(known)
    get_property(names GLOBAL PROPERTY "_dz_names:${file}")
    set(${out} ${names} PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${file} lines REGEX "^[A-Za-z_#]")
  set(names)
  foreach(line IN LISTS lines)
    # A template's head does not name anything; what follows it on the line may.
    string(REGEX REPLACE "^template[ ]*<[^>]*>[ ]*" "" line "${line}")
    if(line MATCHES "^#[ ]*define[ ]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using namespace ([A-Za-z_][A-Za-z0-9_:]*)")
      set(space ${CMAKE_MATCH_1})
      if(NOT space MATCHES "^std(::|$)")
        list(APPEND names "using namespace ${space}")
      endif()
    elseif(line MATCHES "^(#|namespace|template|extern|static_assert|friend)"
           OR line MATCHES "^[^(]*::~?[A-Za-z_][A-Za-z0-9_]*[ ]*\\(")
      continue()
    elseif(line MATCHES "^using[ ]+([A-Za-z_][A-Za-z0-9_]*)[ ]*=")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using[ ]")
      continue()
    elseif(line MATCHES "^enum([ ]+[A-Za-z_][A-Za-z0-9_]*)?[ ]*(:[^{]*)?{([^}]*)}")
      # An enumeration written on one line: its values are names at file scope too.
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ ]*(=[^,]*)?(,|$)" values "${CMAKE_MATCH_3}")
      foreach(value IN LISTS values)
        string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" value "${value}")
        list(APPEND names ${value})
      endforeach()
      if(CMAKE_MATCH_1)
        string(STRIP "${CMAKE_MATCH_1}" type)
        list(APPEND names ${type})
      endif()
    elseif(line MATCHES "^(enum class|enum struct|struct|class|union|enum)[ ]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "(^|[^:A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)[ ]*(\\(|=|\\[|\\{|;)")
      set(name ${CMAKE_MATCH_2})
      if(NOT name MATCHES "^[A-Z0-9_]+$" AND NOT name MATCHES "^(operator|return|if|while|for|switch|sizeof|decltype|alignas|noexcept|main)$")
        list(APPEND names ${name})
      endif()
      # More variables declared on the same line: int kA = 1, kB = 2;
      string(REGEX MATCHALL ",[ ]*[A-Za-z_][A-Za-z0-9_]*[ ]*(=[^=]|{)" more "${line}")
      foreach(item IN LISTS more)
        string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*" item "${item}")
        list(APPEND names ${item})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set_property(GLOBAL PROPERTY "_dz_names:${file}" "${names}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(_dz_write_batch target bin index files)
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  set(text "// The sources of one batch of ${target}, compiled together.\n")
  set(included)
  foreach(rel IN LISTS files)
    string(APPEND text "#include \"${rel}\"\n")
    list(APPEND included ${PROJECT_SOURCE_DIR}/${rel})
  endforeach()
  set(file ${bin}/dz_batches/${target}_${index}.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
  target_sources(${target} PRIVATE ${file})
  set_source_files_properties(${included} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(dz_batch_sources)
  if(NOT DZ_UNITY)
    return()
  endif()
  _dz_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(wanted ${target} DZ_UNITY)
    if(wanted STREQUAL "OFF")
      continue()
    endif()
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(bin ${target} BINARY_DIR)
    # Open batches: batch <i> holds the files in plain_<i> and, after them, those that bring the
    # namespaces usings_<i> in (using_<i>), with all their names in names_<i>. A file goes to the
    # first open batch it clashes with in nothing; a full batch is written and closed.
    set(open)
    set(next 0)
    set(written 0)
    foreach(src IN LISTS srcs)
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      get_source_file_property(generated ${src} TARGET_DIRECTORY ${target} GENERATED)
      if(generated)
        continue()
      endif()
      get_source_file_property(defs ${src} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      get_source_file_property(opts ${src} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      if(defs OR opts OR rel MATCHES "^\\.\\./")
        continue()
      endif()
      _dz_file_scope_names(${src} mine)
      set(home "")
      set(usings ${mine})
      list(FILTER usings INCLUDE REGEX "^using namespace ")
      list(SORT usings)
      list(FILTER mine EXCLUDE REGEX "^using namespace ")
      foreach(i IN LISTS open)
        set(clash FALSE)
        if(usings AND usings_${i} AND NOT "${usings}" STREQUAL "${usings_${i}}")
          set(clash TRUE)
        endif()
        foreach(name IN LISTS mine)
          if(name IN_LIST names_${i})
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(home ${i})
          break()
        endif()
      endforeach()
      if(home STREQUAL "")
        set(home ${next})
        math(EXPR next "${next} + 1")
        list(APPEND open ${home})
        set(plain_${home})
        set(using_${home})
        set(names_${home})
        set(usings_${home})
      endif()
      if(usings)
        list(APPEND using_${home} ${rel})
        set(usings_${home} ${usings})
      else()
        list(APPEND plain_${home} ${rel})
      endif()
      list(APPEND names_${home} ${mine})
      set(files ${plain_${home}} ${using_${home}})
      list(LENGTH files count)
      if(count EQUAL DZ_UNITY_BATCH)
        _dz_write_batch(${target} ${bin} ${written} "${files}")
        math(EXPR written "${written} + 1")
        list(REMOVE_ITEM open ${home})
      endif()
    endforeach()
    foreach(i IN LISTS open)
      set(files ${plain_${i}} ${using_${i}})
      _dz_write_batch(${target} ${bin} ${written} "${files}")
      math(EXPR written "${written} + 1")
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dz_batch_sources)
