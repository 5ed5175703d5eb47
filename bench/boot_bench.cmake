# The boot bench runs the program on the demo content the build packs.
target_compile_definitions(boot_bench PRIVATE
  FV_PROGRAM="$<TARGET_FILE:fernvale>"
  FV_DEMO_CONTENT="${CMAKE_BINARY_DIR}/content/demo")
add_dependencies(boot_bench fernvale demo_content)
