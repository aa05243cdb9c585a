# nq_glob_sources(<variable> [FLAT] <pattern>...): the one way a target lists its sources.
# The folder's files are found by pattern, in sub-folders too unless FLAT (new files join
# at the next build), and an empty result stops the configuration instead of quietly
# building nothing.
function(nq_glob_sources variable)
    cmake_parse_arguments(ARG "FLAT" "" "" ${ARGN})
    if(ARG_FLAT)
        file(GLOB found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
    else()
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
    endif()
    if(NOT found)
        message(FATAL_ERROR "No sources match ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()
