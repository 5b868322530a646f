# Game code reaches the engine only through host/. Its include folder already leaves engine/ out,
# but a relative or absolute path would still find engine headers; so before TARGET is compiled,
# each of its SOURCES is preprocessed by CheckGameIncludes.cmake, which fails the build when a
# header it reaches lies in this project outside src/game and src/host. One stamp per source, with
# the headers it read as a depfile: a change reruns only the checks it touches.
function(tarnquil_game_include_rule target)
  set(flags_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-includes/flags.txt)
  # The target's own include folders and definitions, as its compile sees them.
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  file(GENERATE OUTPUT ${flags_file} CONTENT
       "${CMAKE_CXX20_STANDARD_COMPILE_OPTION}
$<$<BOOL:${includes}>:-I$<JOIN:${includes},\n-I>>
$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},\n-D>>
")

  set(stamps "")
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-includes/${name}.checked)
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}-includes/${name}.d)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DFLAGS_FILE=${flags_file}
              -DSOURCE=${source} -DSTAMP=${stamp} -DDEPFILE=${depfile}
              -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
              -DALLOWED=src/game,src/host -P ${CMAKE_SOURCE_DIR}/cmake/CheckGameIncludes.cmake
      DEPENDS ${source} ${flags_file} ${CMAKE_SOURCE_DIR}/cmake/CheckGameIncludes.cmake
      DEPFILE ${depfile}
      COMMENT "Checking the includes of ${name}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target}-includes DEPENDS ${stamps})
  add_dependencies(${target} ${target}-includes)
endfunction()
