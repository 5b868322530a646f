# Every library comes from Debian's packages (scripts/setup installs them); nothing is
# downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
# Bullet through pkg-config: its own CMake file gives relative paths. Always the float build.
pkg_check_modules(Bullet REQUIRED IMPORTED_TARGET bullet)
# OpenGL through epoxy (it loads GL from GLX or EGL itself, so no OpenGL package is needed);
# stb's decoders and encoders from Debian's libstb, whose library has every implementation in
# it (so no *_IMPLEMENTATION macro is ever defined here); glTF models through Debian's tinygltf.
pkg_check_modules(Epoxy REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(Stb REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(TinyGltf REQUIRED IMPORTED_TARGET tinygltf)
find_package(OpenAL REQUIRED)
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale
                  libswresample libavutil)
# Recast/Detour ship neither a pkg-config file nor a CMake package: find them by hand. Their
# headers sit in a folder of their own. (Never define DT_POLYREF64: Debian builds without it.)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(RecastNavigation INTERFACE)
target_include_directories(RecastNavigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(RecastNavigation INTERFACE ${RECAST_DetourCrowd_LIBRARY}
                      ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})
if(TARNQUIL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TARNQUIL_BENCH)
  find_package(benchmark REQUIRED)
endif()
