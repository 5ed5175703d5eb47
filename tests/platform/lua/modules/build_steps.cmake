# Descriptor sets for the pb module tests, compiled by protoc from the .proto files here.
set(_protos ${CMAKE_CURRENT_LIST_DIR}/protos)
set(_town ${CMAKE_CURRENT_BINARY_DIR}/pb_town.pb)
set(_legacy ${CMAKE_CURRENT_BINARY_DIR}/pb_legacy.pb)
add_custom_command(
  OUTPUT ${_town} ${_legacy}
  COMMAND ${Protobuf_PROTOC_EXECUTABLE} --descriptor_set_out=${_town} --include_imports
          -I ${_protos} ${_protos}/town.proto
  COMMAND ${Protobuf_PROTOC_EXECUTABLE} --descriptor_set_out=${_legacy} --include_imports
          -I ${_protos} ${_protos}/legacy.proto
  DEPENDS ${_protos}/town.proto ${_protos}/common.proto ${_protos}/legacy.proto
  COMMENT "protoc: pb module test descriptor sets")
add_custom_target(pb_test_descriptor_sets DEPENDS ${_town} ${_legacy})
add_dependencies(platform_lua_modules_tests pb_test_descriptor_sets)
target_compile_definitions(platform_lua_modules_tests PRIVATE
                           FV_PB_TOWN_SET="${_town}" FV_PB_LEGACY_SET="${_legacy}")
