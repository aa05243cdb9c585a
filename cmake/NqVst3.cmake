# nq_add_vst3: builds one VST3 bundle from a library that holds the plug-in's
# createPluginFilter. JUCE's VST3 wrapper is compiled once per kind of bundle (effect,
# or instrument with MIDI input) and shared; each bundle adds only its identity.
#
#   nq_add_vst3(Brasko
#       LIBRARY nq_brasko         # defines createPluginFilter
#       PLUGIN_CODE Nqbr
#       DESCRIPTION "Guitar amp and effects rig"
#       CATEGORY "Fx"             # VST3 sub-category text
#       [SYNTH] [MIDI_INPUT]
#       [TEST_ONLY OUTPUT_DIRECTORY <dir>])
#
# The bundle lands in <build>/lib/vst3/<Name>.vst3 and installs to lib/vst3: the build tree
# is laid out as an installed one, so the program started from it finds its shipped plug-ins.
# A TEST_ONLY bundle lands in <dir>, is neither installed nor shipped, and exports what its
# tests reach beside the factory.

set(NQ_MANUFACTURER_NAME "Ulmora")
set(NQ_MANUFACTURER_CODE "Nqum")
set(NQ_VST3_OUTPUT_DIR "${CMAKE_BINARY_DIR}/lib/vst3")

include(NqVst3WrapperPatch)

function(_nq_fourcc_hex code out_var)
    string(LENGTH "${code}" len)
    if(NOT len EQUAL 4)
        message(FATAL_ERROR "A four-character code needs four characters: '${code}'")
    endif()
    set(hex "0x")
    foreach(i RANGE 0 3)
        string(SUBSTRING "${code}" ${i} 1 ch)
        string(HEX "${ch}" chhex)
        string(APPEND hex "${chhex}")
    endforeach()
    set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

# The wrapper for one kind of bundle: what differs between bundles of a kind (name,
# codes, category) is read at run time from the bundle's nqVst3Identity.
function(_nq_vst3_client kind is_synth midi_in)
    set(target nq_vst3_client_${kind})
    if(TARGET ${target})
        return()
    endif()
    _nq_fourcc_hex("${NQ_MANUFACTURER_CODE}" manufacturer_hex)
    math(EXPR version_code "(${PROJECT_VERSION_MAJOR} << 16) + (${PROJECT_VERSION_MINOR} << 8) + ${PROJECT_VERSION_PATCH}" OUTPUT_FORMAT HEXADECIMAL)
    add_library(${target} OBJECT
        "${CMAKE_SOURCE_DIR}/cmake/vst3_wrapper.cpp"
        "${CMAKE_SOURCE_DIR}/cmake/vst3_wrapper_utils.cpp")
    # JUCE's plug-in copy: no hosting, JACK or modal loops (see NqJuce.cmake).
    set_target_properties(${target} PROPERTIES NQ_PLUGIN_BUNDLE ON NQ_NO_UNITY ON NQ_FOREIGN_CODE ON)
    target_link_libraries(${target} PRIVATE nq_juce nq_vst3_sdk)
    # The guarded wrapper copy, and JUCE's wrapper folder so that its relative includes resolve.
    target_include_directories(${target} PRIVATE "${NQ_VST3_WRAPPER_DIR}"
        "${CMAKE_SOURCE_DIR}/cmake"
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
    target_compile_options(${target} PRIVATE -w)
    target_compile_definitions(${target} PRIVATE
        JucePlugin_Build_VST3=1
        JucePlugin_Build_VST=0 JucePlugin_Build_AU=0 JucePlugin_Build_AUv3=0
        JucePlugin_Build_AAX=0 JucePlugin_Build_Standalone=0 JucePlugin_Build_Unity=0
        JucePlugin_Build_LV2=0
        JUCE_SHARED_CODE=0
        JucePlugin_Name=::nqVst3Identity.name
        JucePlugin_Desc=::nqVst3Identity.description
        JucePlugin_Manufacturer="${NQ_MANUFACTURER_NAME}"
        JucePlugin_ManufacturerWebsite=""
        JucePlugin_ManufacturerEmail=""
        JucePlugin_ManufacturerCode=${manufacturer_hex}
        JucePlugin_PluginCode=::nqVst3Identity.pluginCode
        JucePlugin_IsSynth=${is_synth}
        JucePlugin_WantsMidiInput=${midi_in}
        JucePlugin_ProducesMidiOutput=0
        JucePlugin_IsMidiEffect=0
        JucePlugin_EditorRequiresKeyboardFocus=0
        JucePlugin_Version=${PROJECT_VERSION}
        JucePlugin_VersionString="${PROJECT_VERSION}"
        JucePlugin_VersionCode=${version_code}
        JucePlugin_VSTUniqueID=JucePlugin_PluginCode
        JucePlugin_VSTCategory=$<IF:${is_synth},kPlugCategSynth,kPlugCategEffect>
        JucePlugin_Vst3Category=::nqVst3Identity.category
        JucePlugin_AUMainType=0 JucePlugin_AUSubType=JucePlugin_PluginCode
        JucePlugin_AUExportPrefix=NqAU JucePlugin_AUExportPrefixQuoted="NqAU"
        JucePlugin_AUManufacturerCode=JucePlugin_ManufacturerCode
        JucePlugin_CFBundleIdentifier=com.ulmora.plugin
        JucePlugin_AAXIdentifier=com.ulmora.plugin
        JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
        JucePlugin_AAXProductId=JucePlugin_PluginCode
        JucePlugin_AAXCategory=0 JucePlugin_AAXDisableBypass=0 JucePlugin_AAXDisableMultiMono=0
        JucePlugin_VSTNumMidiInputs=16 JucePlugin_VSTNumMidiOutputs=16
        JucePlugin_Enable_ARA=0)
endfunction()

function(nq_add_vst3 name)
    cmake_parse_arguments(ARG "SYNTH;MIDI_INPUT;TEST_ONLY" "LIBRARY;PLUGIN_CODE;DESCRIPTION;CATEGORY;OUTPUT_DIRECTORY" "" ${ARGN})
    if((ARG_SYNTH AND NOT ARG_MIDI_INPUT) OR (ARG_MIDI_INPUT AND NOT ARG_SYNTH))
        message(FATAL_ERROR "${name}: a bundle is an effect, or an instrument with MIDI input")
    endif()
    if(ARG_SYNTH)
        _nq_vst3_client(instrument 1 1)
        set(client nq_vst3_client_instrument)
    else()
        _nq_vst3_client(effect 0 0)
        set(client nq_vst3_client_effect)
    endif()

    set(NQ_ID_NAME "${name}")
    set(NQ_ID_DESCRIPTION "${ARG_DESCRIPTION}")
    set(NQ_ID_CATEGORY "${ARG_CATEGORY}")
    _nq_fourcc_hex("${ARG_PLUGIN_CODE}" NQ_ID_CODE)
    set(identity "${CMAKE_BINARY_DIR}/vst3_identity/${name}.cpp")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/vst3_identity.cpp.in" "${identity}" @ONLY)

    set(target ${name}_VST3)
    add_library(${target} MODULE "${identity}" $<TARGET_OBJECTS:${client}>)
    set_target_properties(${target} PROPERTIES NQ_PLUGIN_BUNDLE ON NQ_NO_UNITY ON)
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake")
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARY} nq_juce nq_warnings)
    if(ARG_TEST_ONLY)
        set(bundle_dir "${ARG_OUTPUT_DIRECTORY}/${name}.vst3")
    else()
        set(bundle_dir "${NQ_VST3_OUTPUT_DIR}/${name}.vst3")
    endif()
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "${name}"
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${bundle_dir}/Contents/x86_64-linux")
    # The host loads the bundle on any machine: carry GCC's runtime inside, and
    # let a missing symbol fail the link rather than the first load.
    # Only the factory is exported, so everything the plug-in does not reach is dropped.
    target_link_options(${target} PRIVATE
        -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--as-needed -Wl,--gc-sections)
    if(ARG_TEST_ONLY)
        return()
    endif()
    target_link_options(${target} PRIVATE "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/vst3_exports.map")
    set_property(GLOBAL APPEND PROPERTY NQ_VST3_BUNDLES "${bundle_dir}")
    # Installed as a target, so that "cmake --install <build> --strip" strips the bundle.
    install(TARGETS ${target} LIBRARY DESTINATION "lib/vst3/${name}.vst3/Contents/x86_64-linux")
endfunction()
