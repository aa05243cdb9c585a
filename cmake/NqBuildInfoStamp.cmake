# Writes the build-info source for the current source revision (cmake -P, at build time).
# In: SOURCE_DIR, INPUT, OUTPUT, NQ_VERSION.
execute_process(
    COMMAND git rev-parse --short=8 HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE NQ_REVISION
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
if(NOT NQ_REVISION)
    set(NQ_REVISION "unknown")
endif()
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
