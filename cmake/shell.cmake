# The window program: GTK 3 + WebKitGTK 4.1 around the embedded page.
set(install_hint "Install what the build needs with: bash scripts/install-deps.sh")
pkg_check_modules(GTK3 IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
if(NOT GTK3_FOUND OR NOT WEBKIT_FOUND)
  message(FATAL_ERROR "The window program needs GTK 3 and WebKitGTK 4.1, which are not installed. "
                      "${install_hint} (or configure with -DBRISVALE_BUILD_SHELL=OFF).")
endif()
find_program(NPM npm)
set(frontend_dir ${CMAKE_SOURCE_DIR}/frontend)
# Without the page's own tools the build would stop later with a bare "tsc: not found".
if(NOT NPM OR NOT EXISTS ${frontend_dir}/node_modules/.bin/tsc OR
   NOT EXISTS ${frontend_dir}/node_modules/.bin/vite)
  message(FATAL_ERROR "The page's build tools (Node.js, npm and the packages in frontend/) are "
                      "not installed. ${install_hint}")
endif()

set(generated_dir ${CMAKE_BINARY_DIR}/generated)

# The page: rebuilt by Vite whenever its sources or build settings change.
file(GLOB_RECURSE page_inputs CONFIGURE_DEPENDS
  ${frontend_dir}/src/* ${frontend_dir}/public/*
  ${frontend_dir}/index.html ${frontend_dir}/package.json ${frontend_dir}/package-lock.json
  ${frontend_dir}/vite.config.* ${frontend_dir}/tsconfig*.json)
set(page_stamp ${generated_dir}/page.stamp)
add_custom_command(
  OUTPUT ${page_stamp}
  COMMAND ${NPM} run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
  WORKING_DIRECTORY ${frontend_dir}
  DEPENDS ${page_inputs}
  COMMENT "Building the page"
  VERBATIM)

set(page_cpp ${generated_dir}/embedded_page_assets.cpp)
add_custom_command(
  OUTPUT ${page_cpp}
  COMMAND ${CMAKE_COMMAND} -DDIR=${frontend_dir}/dist -DOUT=${page_cpp}
          -DSYMBOL=embedded_page_assets -P ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
  DEPENDS ${page_stamp} ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
  COMMENT "Embedding the page")

file(GLOB_RECURSE config_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/*)
set(config_cpp ${generated_dir}/embedded_config.cpp)
add_custom_command(
  OUTPUT ${config_cpp}
  COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_SOURCE_DIR}/config -DOUT=${config_cpp}
          -DSYMBOL=embedded_config -P ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
  DEPENDS ${config_files} ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
  COMMENT "Embedding the application configuration")

file(GLOB shell_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
add_library(brisvale_shell STATIC ${shell_sources} ${config_cpp})
target_link_libraries(brisvale_shell PUBLIC brisvale_core PkgConfig::GTK3 PkgConfig::WEBKIT)

add_executable(brisvale ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${page_cpp})
target_link_libraries(brisvale PRIVATE brisvale_shell)
set_target_properties(brisvale PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(BRISVALE_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
  find_package(GTest REQUIRED)

  # The window layer's own pieces, without a display.
  file(GLOB shell_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shell/*.cpp)
  if(shell_test_sources)
    add_executable(test_shell ${shell_test_sources})
    target_include_directories(test_shell PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_shell PRIVATE brisvale_shell GTest::gtest GTest::gmock
                                             GTest::gtest_main)
    gtest_discover_tests(test_shell DISCOVERY_MODE PRE_TEST PROPERTIES LABELS native)
  endif()

  # The page's unit tests.
  add_test(NAME page COMMAND ${NPM} test --silent WORKING_DIRECTORY ${frontend_dir})
  set_tests_properties(page PROPERTIES LABELS page)

  # The suite shares the machine with the window flows; give it room on a small one.
  set_tests_properties(page PROPERTIES TIMEOUT 1800)

  # Flows through the real window, each file under a virtual display of its own, so CTest can
  # run them beside each other and the page's tests.
  file(GLOB e2e_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.test.mjs)
  foreach(e2e_file ${e2e_files})
    get_filename_component(e2e_name ${e2e_file} NAME_WE)
    add_test(NAME e2e_${e2e_name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh $<TARGET_FILE:brisvale>
              ${CMAKE_BINARY_DIR}/e2e-artifacts ${e2e_file})
    set_tests_properties(e2e_${e2e_name} PROPERTIES LABELS e2e TIMEOUT 1200)
  endforeach()
endif()
