# Warning flags for the project's own code (never for JUCE's sources).
add_library(nq_warnings INTERFACE)
target_compile_options(nq_warnings INTERFACE
    -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
    # JUCE's listener list trips this on every use in GCC 12.
    -Wno-dangling-pointer
    -Wno-missing-field-initializers
    # A batch includes its sources, so GCC takes a test's anonymous fixture for one declared
    # in a header and warns on every TEST_F over it; a source compiled alone never does.
    -Wno-subobject-linkage)
# The fuzz build uses clang, which knows some of GCC's names above by others.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(nq_warnings INTERFACE -Wno-unknown-warning-option)
endif()
