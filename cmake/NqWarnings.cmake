# Warning flags for the project's own code (never for JUCE's sources).
option(NQ_WARNINGS_AS_ERRORS "Fail the build on any warning in the project's own code" ON)

add_library(nq_warnings INTERFACE)
target_compile_options(nq_warnings INTERFACE
    -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
    # JUCE's listener list trips this on every use in GCC 12.
    -Wno-dangling-pointer
    -Wno-missing-field-initializers
    # A batch includes its sources, so GCC takes a test's anonymous fixture for one declared
    # in a header and warns on every TEST_F over it; a source compiled alone never does.
    -Wno-subobject-linkage
    # Vectors wider than the baseline's registers only pass between always-inlined helpers, so
    # GCC's note that their passing changed in GCC 4.6 concerns no call of ours.
    -Wno-psabi
    $<$<BOOL:${NQ_WARNINGS_AS_ERRORS}>:-Werror>)

function(_nq_warnings_targets directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _nq_warnings_targets("${child}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# nq_check_warnings(): stops the configuration when a target that compiles code does not
# link nq_warnings, so that no new library, test or tool slips past the warnings. Targets
# that compile only code from outside (JUCE's modules and wrapper, generated binary data)
# carry the property NQ_FOREIGN_CODE.
function(nq_check_warnings)
    _nq_warnings_targets("${CMAKE_SOURCE_DIR}" targets)
    set(missing "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(foreign ${target} NQ_FOREIGN_CODE)
        if(foreign OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT nq_warnings IN_LIST links)
            list(APPEND missing ${target})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " names)
        message(FATAL_ERROR "These targets compile our code without nq_warnings: ${names}")
    endif()
endfunction()
# The fuzz build uses clang, which knows some of GCC's names above by others.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(nq_warnings INTERFACE -Wno-unknown-warning-option)
endif()
