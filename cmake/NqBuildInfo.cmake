# The version number and the short source revision, fixed when the tree is configured.
set(NQ_VERSION "${PROJECT_VERSION}")
execute_process(
    COMMAND git rev-parse --short=8 HEAD
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE NQ_REVISION
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
if(NOT NQ_REVISION)
    set(NQ_REVISION "unknown")
endif()
