# The build's run of tarnquil-film (cmake -P, from CMakeLists.txt here): PROGRAM writes OUT under
# WITH_DISPLAY, with HOME, the XDG folders and the temporary folder pointed into SCRATCH so that
# nothing is written outside the build folder (the game keeps a settings store, the GL driver a
# shader cache). STAMP is touched once OUT is made. A machine that cannot make the video (exit 3
# from the program, 125 or a failed Xvfb from the display wrapper) gets one line and the build
# goes on; any other failure fails the build with the program's message.
foreach(var PROGRAM WITH_DISPLAY OUT STAMP SCRATCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeFilm.cmake needs -D${var}=...")
  endif()
endforeach()

foreach(dir home data config cache tmp)
  file(MAKE_DIRECTORY ${SCRATCH}/${dir})
endforeach()
set(ENV{HOME} ${SCRATCH}/home)
set(ENV{XDG_DATA_HOME} ${SCRATCH}/data)
set(ENV{XDG_CONFIG_HOME} ${SCRATCH}/config)
set(ENV{XDG_CACHE_HOME} ${SCRATCH}/cache)
set(ENV{TMPDIR} ${SCRATCH}/tmp)
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})

execute_process(COMMAND ${WITH_DISPLAY} ${PROGRAM} ${OUT} RESULT_VARIABLE status
                ERROR_VARIABLE errors)
string(STRIP "${errors}" errors)
if(status EQUAL 0)
  file(TOUCH ${STAMP})
  return()
endif()
# The reason is the last line the program or the wrapper gave.
string(REGEX REPLACE "^.*\n" "" reason "${errors}")
if(status EQUAL 3 OR status EQUAL 125 OR errors MATCHES "xvfb-run: error")
  message("No intro video on this machine (the cutscene will be skipped): ${reason}")
else()
  message(FATAL_ERROR "tarnquil-film failed (exit ${status}):\n${errors}")
endif()
