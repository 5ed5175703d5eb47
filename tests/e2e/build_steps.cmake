# The end-to-end tests run the program itself, with content packed by it.
target_compile_definitions(e2e_tests PRIVATE
  FV_PROGRAM="$<TARGET_FILE:fernvale>"
  FV_DEMO_CONTENT_SOURCE="${CMAKE_BINARY_DIR}/content/demo-source"
  FV_E2E_FIXTURES="${CMAKE_SOURCE_DIR}/tests/e2e/fixtures")
add_dependencies(e2e_tests fernvale demo_content)
# The hostile-server runs are also built under ThreadSanitizer (their own executable).
target_compile_definitions(e2e_concurrent_tests PRIVATE
  FV_PROGRAM="$<TARGET_FILE:fernvale>"
  FV_DEMO_CONTENT_SOURCE="${CMAKE_BINARY_DIR}/content/demo-source")
add_dependencies(e2e_concurrent_tests fernvale demo_content)
