# The tour bench runs the program on the demo content the build packs, and packs an empty
# game from the same source for its peer.
target_compile_definitions(tour_bench PRIVATE
  FV_PROGRAM="$<TARGET_FILE:fernvale>"
  FV_DEMO_CONTENT="${CMAKE_BINARY_DIR}/content/demo"
  FV_DEMO_CONTENT_SOURCE="${CMAKE_BINARY_DIR}/content/demo-source")
add_dependencies(tour_bench fernvale demo_content)
