# Helpers shared by every folder.

# lensora_add_test(NAME SOURCES src... LIBS lib... [QT])
# Builds a GoogleTest (or, with QT, a Qt Test) executable and registers it with CTest.
# Every test runs with HOME, XDG_* and the documents folder inside its own temporary folder,
# so no test ever touches the real home folder.
function(lensora_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    LENSORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set(home "${CMAKE_CURRENT_BINARY_DIR}/home-${name}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env
      HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_RUNTIME_DIR=${home}/run
      XDG_DOCUMENTS_DIR=${home}/Documents QT_QPA_PLATFORM=offscreen
      $<TARGET_FILE:${name}>)
  # The folders must exist before the test starts; the runtime folder must be private.
  file(MAKE_DIRECTORY ${home}/.config ${home}/Documents ${home}/run)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# Every static library target defined in dir and the folders below it.
function(lensora_static_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(probe ${target} LENSORA_SYMBOL_PROBE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT probe)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    lensora_static_libraries(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# lensora_add_symbol_check(): a test that fails when an external symbol is defined in two of the
# project's static libraries. Called once every library has been added.
function(lensora_add_symbol_check)
  lensora_static_libraries(${PROJECT_SOURCE_DIR} libraries)
  set(files)
  foreach(library IN LISTS libraries)
    list(APPEND files $<TARGET_FILE:${library}>)
  endforeach()
  add_test(NAME duplicate_symbols_test
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
      -P ${PROJECT_SOURCE_DIR}/tests/link/duplicate_symbols.cmake ${files})
endfunction()
