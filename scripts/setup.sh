#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages this project needs that are missing.
# A fast no-op when everything is there. Works as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # engine layer
  liblua5.4-dev libcurl4-openssl-dev libssl-dev libzip-dev zlib1g-dev
  nlohmann-json3-dev rapidjson-dev libprotobuf-dev libprotoc-dev protobuf-compiler
  libglm-dev libfmt-dev
  # interface text metrics: FreeType and the default fonts (Latin, and the phone's CJK fallback)
  libfreetype-dev fonts-dejavu-core fonts-droid-fallback
  # physics: 3D (collision world, bodies) and 2D
  libbullet-dev libbox2d-dev
  # media: video containers and frames, audio clip files, pictures
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libsndfile1-dev
  libpng-dev libjpeg62-turbo-dev
  # Unicode character properties (text elements of localized strings)
  libicu-dev
  # SDK build tooling: XML manifests and resource files (sdk_core/buildtools/xml_doc.h)
  libxml2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # the path search's benchmark peer (A* of the Boost Graph Library, header-only)
  libboost-graph-dev
  curl lua5.4 lua-cjson
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
