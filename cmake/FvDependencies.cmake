# Every outside library comes from a Debian package (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Protobuf REQUIRED)
# The "protoc" Lua module compiles .proto text with libprotoc's parser; everything that links
# libprotobuf here gets libprotoc with it.
if(NOT TARGET protobuf::libprotoc)
  message(FATAL_ERROR "libprotoc not found (Debian: libprotoc-dev)")
endif()
set_property(TARGET protobuf::libprotobuf APPEND PROPERTY INTERFACE_LINK_LIBRARIES protobuf::libprotoc)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(Freetype REQUIRED)

# Lua built as C++, so a Lua error unwinds C++ frames (destructors run).
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Physics: 3D collision queries and bodies on Bullet (single precision, as the engine's
# floats), 2D bodies and contacts on Box2D.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(box2d 2.4 REQUIRED)
# Media: video containers, decoding and frame conversion (FFmpeg's libraries), and the
# length and channels of sound files (libsndfile).
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# libpng writes pictures that tools make at run time (Texture2D::EncodeToPNG).
find_package(PNG REQUIRED)
# libjpeg (libjpeg-turbo) decodes downloaded JPEG pictures beside libpng's PNG reading.
find_package(JPEG REQUIRED)
# Unicode character properties (general categories for counting text elements): ICU.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)

if(FV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(FV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
