# Every library comes from Debian's packages (scripts/setup installs them); nothing is
# downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
# Bullet through pkg-config: its own CMake file gives relative paths. Always the float build.
pkg_check_modules(Bullet REQUIRED IMPORTED_TARGET bullet)
if(TARNQUIL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TARNQUIL_BENCH)
  find_package(benchmark REQUIRED)
endif()
