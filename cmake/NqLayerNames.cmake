# Run with cmake -P: fails when a header under DIR names a class, struct or enum that a header under
# ABOVE defines at namespace level, naming each such header and name. An include pattern cannot see
# this: a forward declaration reaches up without an include.
#   -DDIR=<folder> -DABOVE=<folder>[|<folder>...] -DWHY=<the rule, for the message>
#   -DALLOWED=<header>:<Name>[|<header>:<Name>...] (optional): names a header under DIR keeps, the
#   header given by its path below DIR.
# Comments are left out: a header may say where its callers come from.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)

function(nq_code_of file out)
    file(READ "${file}" text)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(dir "${DIR}" ABSOLUTE)
file(GLOB_RECURSE headers "${dir}/*.h")
if(NOT headers)
    message(FATAL_ERROR "no headers under ${DIR}")
endif()

# Definitions start a line: "class Name", "struct Name final : Base", "enum class Name : int { ... };".
# A line without a brace that ends in ";" only declares. Nested types (indented) are their class's own.
string(REPLACE "|" ";" above_dirs "${ABOVE}")
set(names "")
foreach(above IN LISTS above_dirs)
    get_filename_component(above "${above}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${above}")
        message(FATAL_ERROR "no such folder: ${above}")
    endif()
    file(GLOB_RECURSE above_headers "${above}/*.h")
    foreach(header IN LISTS above_headers)
        nq_code_of("${header}" code)
        # every line its own leading line break, so that a match may end where the next begins; no
        # semicolon, which would split the list of matches
        string(REPLACE "\n" "\n\n" code "\n${code}")
        string(REPLACE ";" "<semicolon>" code "${code}")
        string(REGEX MATCHALL "\n(class|struct|enum|enum class|enum struct)[ \t]+[A-Za-z_][^\n]*" lines "${code}")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[^{]*<semicolon>[ \t]*$")
                continue()
            endif()
            string(REGEX REPLACE "^\n(enum[ \t]+)?(class|struct|enum)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\3" name
                                 "${line}")
            list(APPEND names "${name}")
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
if(NOT names)
    message(FATAL_ERROR "no class is defined under ${ABOVE}")
endif()

string(REPLACE "|" ";" allowed "${ALLOWED}")
set(found "")
foreach(header IN LISTS headers)
    file(RELATIVE_PATH shown "${dir}" "${header}")
    nq_code_of("${header}" code)
    foreach(name IN LISTS names)
        if(code MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" AND NOT "${shown}:${name}" IN_LIST allowed)
            string(APPEND found "\n  ${shown}: ${name}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "${WHY}; these headers name a class of a layer above (under ${DIR}):${found}")
endif()
