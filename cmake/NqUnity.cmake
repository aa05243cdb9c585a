# nq_unity_build(): compiles the C++ sources of every target of ours in batches, so that
# each batch parses the JUCE and standard headers once.
#
# CMake's own unity files name each source by its absolute path, so a build in another
# folder never finds them in the compiler cache; these name each source relative to the
# batch file, which is the same in every build folder.
#
# A target with the property NQ_UNITY_BATCH_FACTOR batches that many times more files: for
# targets whose every file parses the engine's heavy headers, fewer batches parse them fewer
# times when one of those headers changes.
#
# Left out: targets marked NQ_NO_UNITY, sources marked SKIP_UNITY_BUILD_INCLUSION (a
# file that cannot share a batch), sources with compile flags of their own and
# generated sources.

set(NQ_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per batch (1 compiles each on its own)")

function(_nq_unity_targets directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _nq_unity_targets("${child}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_nq_unity_write file text)
    file(WRITE "${file}.new" "${text}")
    # Rewritten only when it changes, so that configuring again rebuilds nothing.
    file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${file}.new")
endfunction()

function(_nq_unity_target target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(unity_dir "${binary_dir}/nq_unity/${target}")
    get_target_property(factor ${target} NQ_UNITY_BATCH_FACTOR)
    if(NOT factor)
        set(factor 1)
    endif()
    math(EXPR batch_size "${NQ_UNITY_BATCH_SIZE} * ${factor}")
    set(kept "")
    set(batch "")
    set(batches "")
    set(count 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            list(APPEND kept "${source}")
            continue()
        endif()
        # A relative name would be read against the calling folder, not the target's.
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE absolute)
        # Files marked to stay alone, generated files and files with flags of their own (an
        # instruction set, a definition) compile on their own.
        set(alone FALSE)
        foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS)
            get_source_file_property(value "${absolute}" DIRECTORY "${source_dir}" ${property})
            if(value)
                set(alone TRUE)
            endif()
        endforeach()
        if(alone)
            list(APPEND kept "${source}")
            continue()
        endif()
        file(RELATIVE_PATH relative "${unity_dir}" "${absolute}")
        string(APPEND batch "#include \"${relative}\"\n")
        math(EXPR count "${count} + 1")
        if(count EQUAL batch_size)
            list(APPEND batches "${batch}")
            set(batch "")
            set(count 0)
        endif()
    endforeach()
    if(count GREATER 0)
        list(APPEND batches "${batch}")
    endif()
    list(LENGTH batches batch_count)
    if(batch_count EQUAL 0)
        return()
    endif()
    set(index 0)
    foreach(text IN LISTS batches)
        set(file "${unity_dir}/batch_${index}.cpp")
        _nq_unity_write("${file}" "// Generated: one batch of ${target}'s sources.\n${text}")
        list(APPEND kept "${file}")
        math(EXPR index "${index} + 1")
    endforeach()
    set_target_properties(${target} PROPERTIES SOURCES "${kept}")
endfunction()

function(nq_unity_build)
    if(NQ_UNITY_BATCH_SIZE LESS 2)
        return()
    endif()
    _nq_unity_targets("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(excluded ${target} NQ_NO_UNITY)
        if(excluded OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        _nq_unity_target(${target})
    endforeach()
endfunction()
