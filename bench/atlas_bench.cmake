# The atlas bench compiles the atlas sources in and links the engine layer alone, so its
# release build does not need the rest of the program.
target_sources(atlas_bench PRIVATE ${CMAKE_SOURCE_DIR}/presentation/atlas/greedy_packer.cpp
                                   ${CMAKE_SOURCE_DIR}/presentation/atlas/texture_atlas.cpp
                                   ${CMAKE_SOURCE_DIR}/presentation/atlas/sub_texture_agent.cpp)
set_property(TARGET atlas_bench PROPERTY LINK_LIBRARIES fv_platform benchmark::benchmark fv_warnings)
