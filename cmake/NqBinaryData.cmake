# JUCE 7.0.5's juce_add_binary_data reruns its generator only when the list of
# files changes, not when a file does: an edited translation table or preset
# stayed stale until the next configure. This adds the files themselves as inputs.
function(nq_add_binary_data target)
    juce_add_binary_data(${target} ${ARGN})
    # The generator's code, not ours: no warnings of ours apply.
    set_target_properties(${target} PROPERTIES NQ_FOREIGN_CODE ON)

    cmake_parse_arguments(NQ_DATA "" "HEADER_NAME;NAMESPACE" "SOURCES" ${ARGN})
    set(inputs)
    foreach(source IN LISTS NQ_DATA_SOURCES)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND inputs "${absolute}")
    endforeach()
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${inputs})
endfunction()
