# The pb benchmark compares the "pb" module with protoc's generated C++ for one message:
# generate that C++ and a descriptor set of the same .proto.
set(_proto_dir ${CMAKE_CURRENT_SOURCE_DIR}/protos)
set(_gen ${CMAKE_CURRENT_BINARY_DIR}/generated_pb)
add_custom_command(
  OUTPUT ${_gen}/bench_town.pb.cc ${_gen}/bench_town.pb.h ${_gen}/bench_town.desc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}
  COMMAND ${Protobuf_PROTOC_EXECUTABLE} --cpp_out=${_gen} --descriptor_set_out=${_gen}/bench_town.desc
          --include_imports -I ${_proto_dir} ${_proto_dir}/bench_town.proto
  DEPENDS ${_proto_dir}/bench_town.proto
  COMMENT "protoc: pb benchmark message")
# Generated code is not ours to keep warning-free.
set_source_files_properties(${_gen}/bench_town.pb.cc PROPERTIES COMPILE_OPTIONS "-w")
target_sources(pb_module_bench PRIVATE ${_gen}/bench_town.pb.cc)
target_include_directories(pb_module_bench SYSTEM PRIVATE ${_gen})
target_compile_definitions(pb_module_bench PRIVATE FV_BENCH_TOWN_SET="${_gen}/bench_town.desc")
