# Fails when a product bundle carries code of the DAW's own: a built-in plug-in, its factory presets,
# its catalogue, its spectrum analyser or the SFZ player. A product shares only the foundation, the
# DSP library and the parts it names, so none of these may reach it through a library it links.
#
#   cmake -D NM=<nm> -D BUNDLES=<a.so>|<b.so>|... -D WORK=<folder> -P BundleSymbols.cmake
if(NOT NM OR NOT BUNDLES OR NOT WORK)
    message(FATAL_ERROR "Usage: cmake -D NM=<nm> -D BUNDLES=<a.so>|<b.so> -D WORK=<folder> -P BundleSymbols.cmake")
endif()

# The class names of the built-ins end in Processor directly under nq::plugins; the product processors
# live in their own namespaces.
set(forbidden "nq::sfz::|nq::plugins::[A-Za-z]+Processor::|nq::plugins::PluginCatalog::|nq::plugins::midi::|nq::plugins::analysis::|nq::plugins::presets::builtInPresetsFor")

string(REPLACE "|" ";" bundles "${BUNDLES}")
set(failed FALSE)
foreach(bundle IN LISTS bundles)
    # Read line by line from a file: a regular expression over the whole listing takes minutes.
    get_filename_component(name "${bundle}" NAME_WE)
    set(listing "${WORK}/${name}.symbols.txt")
    execute_process(COMMAND "${NM}" -C "${bundle}" OUTPUT_FILE "${listing}" ERROR_VARIABLE nmError RESULT_VARIABLE nmResult)
    if(NOT nmResult EQUAL 0)
        message(SEND_ERROR "${NM} could not read ${bundle}: ${nmError}")
        set(failed TRUE)
        continue()
    endif()
    # A bundle without its symbol table would pass by showing nothing: the foundation's base must show.
    file(STRINGS "${listing}" foundation REGEX "nq::plugins::InternalPlugin::" LIMIT_COUNT 1)
    if(NOT foundation)
        message(SEND_ERROR "${bundle} shows no symbols of the plug-in foundation; is it stripped?")
        set(failed TRUE)
        continue()
    endif()
    file(STRINGS "${listing}" found REGEX "${forbidden}")
    list(LENGTH found count)
    if(count GREATER 0)
        list(SUBLIST found 0 5 examples)
        list(JOIN examples "\n  " shown)
        message(SEND_ERROR "${bundle} carries ${count} symbols of the DAW's built-ins or sampler, such as:\n  ${shown}")
        set(failed TRUE)
    else()
        message(STATUS "${bundle}: no built-in plug-in or sampler code")
    endif()
endforeach()

if(failed)
    message(FATAL_ERROR "A product bundle carries code it must not")
endif()
