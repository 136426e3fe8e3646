# The libraries velmora_core links, found once for the core and for the fuzz build's
# instrumented copy of it. Sets VELMORA_CORE_LINK_LIBRARIES.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GIF 5 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_WEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux libwebpdemux)
# Inflates archive entries and deflates PNG pixel data, whole buffers at a time.
pkg_check_modules(VELMORA_DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# The one quantizer: GIF frames, palette PNGs and built actions of more than 256 colours.
pkg_check_modules(VELMORA_IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)

set(VELMORA_CORE_LINK_LIBRARIES PNG::PNG ZLIB::ZLIB GIF::GIF nlohmann_json::nlohmann_json PkgConfig::VELMORA_WEBP PkgConfig::VELMORA_IMAGEQUANT PkgConfig::VELMORA_DEFLATE)
