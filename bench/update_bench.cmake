# The update bench runs the program against content it packs from the demo's source.
target_compile_definitions(update_bench PRIVATE
  FV_PROGRAM="$<TARGET_FILE:fernvale>"
  FV_DEMO_CONTENT_SOURCE="${CMAKE_SOURCE_DIR}/content/demo")
add_dependencies(update_bench fernvale)
