# The asset-facade tests load from bundles packed the way the bundle tests pack them.
target_sources(engine_lua_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/bundles/bundle_fixture_helpers.cpp)
