# Shared target helpers. Each top-level folder is one static library whose sources are the
# .cpp files below it, so adding a file never means editing a CMakeLists.

set(FV_ROOT ${CMAKE_SOURCE_DIR})

add_library(fv_warnings INTERFACE)
target_compile_options(fv_warnings INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                       -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 at -O2/-O3 reports impossible overlaps in inlined std::string concatenation
# (-Wrestrict) and "may be used uninitialized" inside libstdc++'s strings of aggregates
# built with designated initializers; both are known false positives, not faults in our
# code. Definite uses of uninitialized values (-Wuninitialized) stay errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(fv_warnings INTERFACE -Wno-restrict -Wno-maybe-uninitialized)
endif()
if(FV_WERROR)
  target_compile_options(fv_warnings INTERFACE -Werror)
endif()

if(FV_SANITIZE)
  string(REPLACE ";" "," _fv_san "${FV_SANITIZE}")
  add_compile_options(-fsanitize=${_fv_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_fv_san})
  # Every test executable links the whole tree with full debug information: compressed
  # sections keep file and line in reports at a third of the disk.
  add_compile_options(-gz)
  add_link_options(-gz -Wl,--compress-debug-sections=zlib)
endif()

# fv_library(<folder> DEPS <targets...>): static library fv_<folder> from <folder>/**/*.cpp.
function(fv_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # <name>_main.cpp files are executables' entry points, not library code.
  list(FILTER _srcs EXCLUDE REGEX "_main\\.cpp$")
  set(_target fv_${folder})
  if(_srcs)
    add_library(${_target} STATIC ${_srcs})
    target_include_directories(${_target} PUBLIC ${FV_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${_target} PUBLIC ${ARG_DEPS} PRIVATE fv_warnings)
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${FV_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${_target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every library, for executables and tests that link the whole system.
add_library(fv_all INTERFACE)
function(fv_finish_all)
  target_link_libraries(fv_all INTERFACE fv_tools fv_platform_services fv_world fv_presentation
                        fv_sdk_core fv_app fv_engine fv_platform)
endfunction()
