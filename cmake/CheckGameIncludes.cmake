# Run by the build (cmake -P, see GameIncludeRule.cmake) for one game source file: preprocesses it
# with the game's own flags and fails, naming the including file and line, when any header it
# reaches lies in this project but outside the allowed folders. The compiler's own list of opened
# headers is the judge, each resolved as the system resolves it (links first, then ".."), so
# "../../engine/x.h", "host/../engine/x.h" through the include folder's links and absolute paths
# are all caught. Headers outside the project (the standard library, glm) are not ours to police.
# On success it writes the headers read as a depfile and touches the stamp, so the check runs
# again only when one of them changes.
#
# Variables: CXX, FLAGS_FILE (one compiler argument a line), SOURCE, STAMP, DEPFILE,
# SOURCE_DIR, BINARY_DIR, ALLOWED (folders under SOURCE_DIR, comma-separated).

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${FLAGS_FILE}" flag_lines)
set(flags "")
foreach(flag IN LISTS flag_lines)
  if(NOT flag STREQUAL "")
    list(APPEND flags "${flag}")
  endif()
endforeach()

# -H lists every header as it is opened, one a line, with a dot per level of nesting.
execute_process(COMMAND "${CXX}" ${flags} -E -H -o /dev/null "${SOURCE}"
                WORKING_DIRECTORY "${BINARY_DIR}"
                RESULT_VARIABLE status ERROR_VARIABLE output)
string(REPLACE "\n" ";" lines "${output}")
set(depths "")
set(headers "")
set(diagnostics "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(\\.+) (.*)$")
    string(LENGTH "${CMAKE_MATCH_1}" depth)
    list(APPEND depths ${depth})
    list(APPEND headers "${CMAKE_MATCH_2}")
  else()
    string(APPEND diagnostics "${line}\n")
  endif()
endforeach()

# Sorts the distinct opened paths into ours that may include (ours) and the project's others
# (refused), by their real paths.
set(distinct ${headers})
list(REMOVE_DUPLICATES distinct)
set(ours "${SOURCE}")
set(ours_real "${SOURCE}")
set(refused "")
set(refused_real "")
if(distinct)
  execute_process(COMMAND realpath -- ${distinct} WORKING_DIRECTORY "${BINARY_DIR}"
                  RESULT_VARIABLE realpath_status OUTPUT_VARIABLE real_lines)
  string(REGEX REPLACE "\n$" "" real_lines "${real_lines}")
  string(REPLACE "\n" ";" reals "${real_lines}")
  list(LENGTH distinct count)
  list(LENGTH reals real_count)
  if(NOT realpath_status EQUAL 0 OR NOT real_count EQUAL count)
    message(FATAL_ERROR "realpath could not resolve the headers of ${SOURCE}")
  endif()
  string(REPLACE "," ";" allowed "${ALLOWED}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET distinct ${i} opened)
    list(GET reals ${i} real)
    set(verdict outside)
    foreach(root "${SOURCE_DIR}" "${BINARY_DIR}")
      string(FIND "${real}/" "${root}/" at)
      if(at EQUAL 0)
        set(verdict refused)
      endif()
    endforeach()
    foreach(dir IN LISTS allowed)
      string(FIND "${real}/" "${SOURCE_DIR}/${dir}/" at)
      if(at EQUAL 0)
        set(verdict ours)
      endif()
    endforeach()
    if(verdict STREQUAL "ours")
      list(APPEND ours "${opened}")
      list(APPEND ours_real "${real}")
    elseif(verdict STREQUAL "refused")
      list(APPEND refused "${opened}")
      list(APPEND refused_real "${real}")
    endif()
  endforeach()
endif()

# Line of the #include in FILE that names NAME (a header's file name), for the message.
function(include_line file name out)
  set(${out} "" PARENT_SCOPE)
  string(REGEX REPLACE "([][.+*?^$()|\\\\])" "\\\\\\1" name "${name}")
  file(STRINGS "${file}" text)
  set(number 0)
  foreach(line IN LISTS text)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*/)?${name}[>\"]")
      set(${out} ":${number}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Walks the tree: a refused header opened by one of ours is reported where it is included (what
# the refused header includes in turn is not reported again).
set(refusals "")
if(refused)
  set(parents "${SOURCE}")
  list(LENGTH headers count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET depths ${i} depth)
    list(GET headers ${i} opened)
    math(EXPR parent_index "${depth} - 1")
    list(GET parents ${parent_index} parent)
    list(SUBLIST parents 0 ${depth} parents)
    list(APPEND parents "${opened}")
    list(FIND refused "${opened}" refused_index)
    list(FIND ours "${parent}" parent_ours)
    if(refused_index GREATER_EQUAL 0 AND parent_ours GREATER_EQUAL 0)
      list(GET ours_real ${parent_ours} parent_real)
      list(GET refused_real ${refused_index} real)
      file(RELATIVE_PATH parent_name "${SOURCE_DIR}" "${parent_real}")
      file(RELATIVE_PATH header_name "${SOURCE_DIR}" "${real}")
      get_filename_component(name "${opened}" NAME)
      include_line("${parent_real}" "${name}" at_line)
      string(APPEND refusals "${parent_name}${at_line}: includes ${header_name}\n")
    endif()
  endforeach()
endif()

if(refusals)
  string(REPLACE "," ", " allowed_text "${ALLOWED}")
  message(FATAL_ERROR "${refusals}Game code may include only ${allowed_text}, the standard "
                      "library and glm; it reaches the engine through host/.")
endif()
if(NOT status EQUAL 0)
  # The compile of the same file says the same in its own words.
  message(FATAL_ERROR "${diagnostics}")
endif()

set(depfile_text "${STAMP}:")
foreach(path "${SOURCE}" ${distinct})
  string(REPLACE " " "\\ " path "${path}")
  string(APPEND depfile_text " \\\n  ${path}")
endforeach()
file(WRITE "${DEPFILE}" "${depfile_text}\n")
file(TOUCH "${STAMP}")
