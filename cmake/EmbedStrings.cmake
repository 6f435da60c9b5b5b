# Turns the string table (resources/strings.txt) into a C++ source file.
#   cmake -DINPUT=strings.txt -DOUTPUT=StringTableData.cpp -P EmbedStrings.cmake
#
# Input: one "id<TAB>text" line per string, ids strictly ascending; blank lines
# and lines starting with "#" are skipped. A text may hold the escapes \n, \t
# and \\; any other backslash is refused, so a typo cannot reach the program.

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "EmbedStrings.cmake needs -DINPUT=... and -DOUTPUT=...")
endif()

file(READ "${INPUT}" content)

# CMake lists split on ";" and treat "[", "]" and "\" specially: park those
# characters on control codes before splitting the file into lines.
string(ASCII 1 semi)
string(ASCII 2 open)
string(ASCII 3 close)
string(ASCII 4 backslash)
string(REPLACE "\\" "${backslash}" content "${content}")
string(REPLACE ";" "${semi}" content "${content}")
string(REPLACE "[" "${open}" content "${content}")
string(REPLACE "]" "${close}" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(entries "")
set(count 0)
set(previous -1)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "${INPUT}:${number}: \"id<TAB>text\" expected")
  endif()
  set(id "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  math(EXPR id "${id}")
  if(id GREATER 65535)
    message(FATAL_ERROR "${INPUT}:${number}: id ${id} out of range 0..65535")
  endif()
  if(NOT id GREATER previous)
    message(FATAL_ERROR "${INPUT}:${number}: id ${id} after ${previous}: ids must ascend without repeats")
  endif()
  set(previous ${id})

  # Only \n, \t and \\ are escapes; they are valid C++ escapes as they stand.
  string(REPLACE "${backslash}${backslash}" "" check "${text}")
  string(REPLACE "${backslash}n" "" check "${check}")
  string(REPLACE "${backslash}t" "" check "${check}")
  if(check MATCHES "${backslash}")
    message(FATAL_ERROR "${INPUT}:${number}: only \\n, \\t and \\\\ may follow a backslash")
  endif()
  string(REPLACE "${backslash}" "\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "${semi}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  string(APPEND entries "    {${id}, \"${text}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()

if(count EQUAL 0)
  set(entries "    {0, \"\"},\n") # a C++ array may not be empty; the size stays 0
endif()

set(source "// Generated from resources/strings.txt by cmake/EmbedStrings.cmake: edit that file instead.
#include \"app/StringTable.h\"

namespace app::detail {

const StringTableEntry kStringTable[] = {
${entries}};

const std::size_t kStringTableSize = ${count};

} // namespace app::detail
")

# Rewrite only on change, so an untouched table does not trigger a rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
