# nq_precompile_headers(): gives every target of ours that links JUCE a precompiled header of
# the JUCE modules, the standard headers and (for tests) GoogleTest. Those headers take about
# five seconds to parse, longer than most batches take to compile; without this, every batch
# parses them again.
#
# Left out: the JUCE copies (they link no JUCE of their own), the bundles (their JUCE settings
# differ from the libraries'), targets marked NQ_NO_PCH, and sources with compile flags of
# their own (an instruction set would make the header unusable for them).

set(NQ_PCH_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <map> <memory> <optional>
    <span> <string> <vector>
    <juce_core/juce_core.h> <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h> <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h> <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h> <juce_audio_processors/juce_audio_processors.h>)

# Collects the names a target links, directly or through the targets it links.
function(_nq_pch_link_closure target out)
    set(seen ${${out}})
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${current} ${property})
            foreach(link IN LISTS links)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
                if(link AND NOT link MATCHES "^\\$<")
                    list(APPEND pending ${link})
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# One header per kind of target, each built once by a target of its own: libraries (position-
# independent code), tests (executables with GoogleTest) and other executables. The compiler
# refuses a header built with other code-generation settings, hence one per kind.
function(_nq_pch_owner name pie)
    add_library(${name} OBJECT "${CMAKE_SOURCE_DIR}/cmake/pch/Empty.cpp")
    target_link_libraries(${name} PRIVATE nq_juce nq_warnings ${ARGN})
    if(pie)
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${name} PRIVATE -fPIE)
    endif()
    set(headers ${NQ_PCH_HEADERS})
    if(ARGN)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(_nq_pch_target target type)
    set(closure "")
    _nq_pch_link_closure(${target} closure)
    if(NOT nq_juce IN_LIST closure)
        return()
    endif()
    if(NOT type STREQUAL "EXECUTABLE")
        set(owner nq_pch_library)
    elseif(nq_testsupport IN_LIST closure)
        set(owner nq_pch_tests)
    else()
        set(owner nq_pch_programs)
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE absolute)
        foreach(property COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS)
            get_source_file_property(value "${absolute}" DIRECTORY "${source_dir}" ${property})
            if(value)
                set_source_files_properties("${absolute}" DIRECTORY "${source_dir}"
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(nq_precompile_headers)
    _nq_unity_targets("${CMAKE_SOURCE_DIR}" targets)
    _nq_pch_owner(nq_pch_library OFF)
    _nq_pch_owner(nq_pch_programs ON)
    # The tests' support library brings GoogleTest's settings (its package is found in tests/).
    if(TARGET nq_testsupport)
        _nq_pch_owner(nq_pch_tests ON nq_testsupport)
    endif()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(no_pch ${target} NQ_NO_PCH)
        get_target_property(bundle ${target} NQ_PLUGIN_BUNDLE)
        if(no_pch OR bundle)
            continue()
        endif()
        _nq_pch_target(${target} ${type})
    endforeach()
endfunction()
