# Compiles the JUCE modules for two configurations: the program's copy (hosting,
# JACK, modal loops), which the program, the tests and the benchmarks link, and the
# plug-ins' copy without them, shared by the four bundles. Modules that do not read
# those settings are compiled once for both. Our own libraries are compiled once and
# link "nq_juce", which picks the copy for the target being linked.

include(NqVst3HostPatch)

set(NQ_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_processors
    juce_audio_devices juce_audio_utils juce_dsp juce_opengl juce_cryptography)

# A target marked NQ_PLUGIN_BUNDLE (a bundle, and the plug-ins' copy of JUCE) gets the
# plug-ins' settings: no hosting, JACK or modal loops. Outside JUCE these add declarations
# only (no class changes layout), so one compile of our libraries serves both copies; a
# bundle that calls a hosting or modal function fails to link.
set(nq_is_bundle "$<BOOL:$<TARGET_PROPERTY:NQ_PLUGIN_BUNDLE>>")
function(_nq_program_only out setting)
    set(${out} "$<IF:${nq_is_bundle},${setting}=0,${setting}=1>" PARENT_SCOPE)
endfunction()
_nq_program_only(nq_host_vst3 JUCE_PLUGINHOST_VST3)
_nq_program_only(nq_host_lv2 JUCE_PLUGINHOST_LV2)
_nq_program_only(nq_jack JUCE_JACK)
_nq_program_only(nq_modal_loops JUCE_MODAL_LOOPS_PERMITTED)

set(NQ_JUCE_CONFIG
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    # libcurl is opened at run time, so plug-ins carry no link to it.
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    ${nq_host_vst3}
    ${nq_host_lv2}
    JUCE_USE_MP3AUDIOFORMAT=1
    ${nq_jack}
    ${nq_modal_loops}
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XSHM=1
    JUCE_USE_XRENDER=0
    JUCE_USE_XCURSOR=1
    LINUX=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

foreach(module IN LISTS NQ_JUCE_MODULES)
    list(APPEND NQ_JUCE_CONFIG JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

pkg_check_modules(NQ_JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(NQ_FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)

# Only five modules read the settings that differ between the copies (hosting, JACK,
# modal loops); the others are compiled once and go into both copies.
set(NQ_JUCE_CONFIGURED_MODULES
    juce_events juce_gui_basics juce_gui_extra juce_audio_processors juce_audio_devices)
set(NQ_JUCE_SHARED_MODULES ${NQ_JUCE_MODULES})
list(REMOVE_ITEM NQ_JUCE_SHARED_MODULES ${NQ_JUCE_CONFIGURED_MODULES})

# A module target of JUCE brings the sources of every module it depends on; here each
# module contributes its own sources only, and its system libraries and header-only
# targets go to whoever links the copy.
function(_nq_add_juce_modules target)
    set(libraries "")
    foreach(module IN LISTS ARGN)
        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        # The VST3 host's mended copy (NqVst3HostPatch.cmake).
        list(TRANSFORM sources REPLACE "^.*/juce_audio_processors/juce_audio_processors\\.cpp$"
             "${NQ_AUDIO_PROCESSORS_SOURCE}")
        target_sources(${target} PRIVATE ${sources})
        get_target_property(links juce::${module} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^juce::" "" bare "${link}")
            if(link AND NOT bare IN_LIST NQ_JUCE_MODULES)
                list(APPEND libraries "${link}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES libraries)
    target_link_libraries(${target} PUBLIC ${libraries})
    target_compile_definitions(${target} PRIVATE ${NQ_JUCE_CONFIG})
    target_include_directories(${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
    # Warnings inside JUCE are not ours to fix.
    target_compile_options(${target} PRIVATE -w)
    set_target_properties(${target} PROPERTIES NQ_NO_UNITY ON NQ_FOREIGN_CODE ON)
endfunction()

add_library(nq_juce_shared OBJECT)
set_target_properties(nq_juce_shared PROPERTIES NQ_PLUGIN_BUNDLE ON)
_nq_add_juce_modules(nq_juce_shared ${NQ_JUCE_SHARED_MODULES})

function(_nq_add_juce_copy target)
    add_library(${target} STATIC $<TARGET_OBJECTS:nq_juce_shared>)
    _nq_add_juce_modules(${target} ${NQ_JUCE_CONFIGURED_MODULES} ${NQ_JUCE_SHARED_MODULES})
    # The shared modules' sources are already in the objects above.
    get_target_property(sources ${target} SOURCES)
    foreach(module IN LISTS NQ_JUCE_SHARED_MODULES)
        list(FILTER sources EXCLUDE REGEX "/${module}/[^/]*\\.cpp$")
    endforeach()
    set_target_properties(${target} PROPERTIES SOURCES "${sources}")
    target_link_libraries(${target} PUBLIC PkgConfig::NQ_CODECS PkgConfig::NQ_FONTS GL dl rt pthread)
endfunction()

_nq_add_juce_copy(nq_juce_program)
target_include_directories(nq_juce_program PRIVATE $<TARGET_PROPERTY:PkgConfig::NQ_JACK,INTERFACE_INCLUDE_DIRECTORIES>)
# The program's JACK client carries the program's name, not the framework's "JUCEJack".
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp" APPEND PROPERTY
    COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Tolvane\"")
_nq_add_juce_copy(nq_juce_plugin)
set_target_properties(nq_juce_plugin PROPERTIES NQ_PLUGIN_BUNDLE ON)

# What our code links: the copy that fits the target being linked.
add_library(nq_juce INTERFACE)
target_compile_definitions(nq_juce INTERFACE ${NQ_JUCE_CONFIG})
target_include_directories(nq_juce SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_link_libraries(nq_juce INTERFACE "$<IF:${nq_is_bundle},nq_juce_plugin,nq_juce_program>")
add_library(nq::juce ALIAS nq_juce)

# The VST3 SDK headers, for the plug-in wrapper and for code that reads a
# module's factory directly.
add_library(nq_vst3_sdk INTERFACE)
target_include_directories(nq_vst3_sdk SYSTEM INTERFACE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
