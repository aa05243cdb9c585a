# JUCE 7.0.5's VST3 host, compiled into the program's copy of the framework from a copy with one mend
# made from the installed JUCE at configure time. Its Linux run loop hands the descriptors a hosted
# plug-in registers to the framework's event loop with callbacks that hold the run loop by a bare
# pointer and walk its handler list in place. The event loop takes copies of the callbacks whose
# descriptors are ready before it calls the first of them, so when the first one closes the last
# plug-in window and instance (a quit or a close from a click or a message), the later ones still
# run: on the destroyed run loop, or for a handler the plug-in has just taken back (a crash at quit).
# The callbacks now hold a flag the run loop clears when it goes, walk a copy of the list and call
# only handlers that are still registered.
set(nq_processors_dir "${JUCE_MODULES_DIR}/juce_audio_processors")
set(nq_host_source "${nq_processors_dir}/format_types/juce_VST3PluginFormat.cpp")
set(NQ_VST3_HOST_DIR "${CMAKE_BINARY_DIR}/vst3_host")
# The module's unity source, beside the mended file so that its include of that file finds the copy;
# every other include goes on to the installed module through the include path.
set(NQ_AUDIO_PROCESSORS_SOURCE "${NQ_VST3_HOST_DIR}/juce_audio_processors.cpp")

if(NOT EXISTS "${nq_host_source}")
    message(FATAL_ERROR "JUCE's VST3 host is missing: ${nq_host_source}")
endif()

file(READ "${nq_host_source}" nq_host_text)
macro(_nq_host_mend original mended)
    string(FIND "${nq_host_text}" "${original}" nq_at)
    if(nq_at EQUAL -1)
        message(FATAL_ERROR "JUCE's VST3 host is not the one its mend was written for (JUCE 7.0.5): ${nq_host_source}")
    endif()
    string(REPLACE "${original}" "${mended}" nq_host_text "${nq_host_text}")
endmacro()

_nq_host_mend(
"    ~RunLoop()
    {
        for (const auto& h : eventHandlerMap)"
"    ~RunLoop()
    {
        *alive = false;

        for (const auto& h : eventHandlerMap)")

_nq_host_mend(
"            LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor)
            {
                for (auto* h : eventHandlerMap[descriptor])
                    h->onFDIsSet (descriptor);

                return true;
            });"
"            // Tolvane: a copy of this callback may run after the run loop is gone, and a handler
            // may unregister (itself or another) from inside its call.
            LinuxEventLoop::registerFdCallback (fd, [this, stillHere = alive] (int descriptor)
            {
                if (! *stillHere)
                    return true;

                const auto found = eventHandlerMap.find (descriptor);

                if (found == eventHandlerMap.end())
                    return true;

                const auto handlersNow = found->second;

                for (auto* h : handlersNow)
                {
                    if (! *stillHere)
                        return true;

                    const auto current = eventHandlerMap.find (descriptor);

                    if (current != eventHandlerMap.end()
                         && std::find (current->second.begin(), current->second.end(), h) != current->second.end())
                        h->onFDIsSet (descriptor);
                }

                return true;
            });")

_nq_host_mend(
"    std::unordered_map<Linux::FileDescriptor, std::vector<Linux::IEventHandler*>> eventHandlerMap;
    std::list<TimerCaller> timerCallers;"
"    std::unordered_map<Linux::FileDescriptor, std::vector<Linux::IEventHandler*>> eventHandlerMap;
    std::list<TimerCaller> timerCallers;
    // Message thread only; shared with the callbacks, which outlive the run loop.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);")

# Rewritten only when they change, so that configuring again rebuilds nothing.
file(MAKE_DIRECTORY "${NQ_VST3_HOST_DIR}/format_types")
file(WRITE "${NQ_VST3_HOST_DIR}/format_types/juce_VST3PluginFormat.cpp.new" "${nq_host_text}")
file(COPY_FILE "${NQ_VST3_HOST_DIR}/format_types/juce_VST3PluginFormat.cpp.new"
     "${NQ_VST3_HOST_DIR}/format_types/juce_VST3PluginFormat.cpp" ONLY_IF_DIFFERENT)
file(REMOVE "${NQ_VST3_HOST_DIR}/format_types/juce_VST3PluginFormat.cpp.new")
file(COPY_FILE "${nq_processors_dir}/juce_audio_processors.cpp" "${NQ_AUDIO_PROCESSORS_SOURCE}" ONLY_IF_DIFFERENT)
set_source_files_properties("${NQ_AUDIO_PROCESSORS_SOURCE}" PROPERTIES
    INCLUDE_DIRECTORIES "${nq_processors_dir};${nq_processors_dir}/format_types")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${nq_host_source}" "${nq_processors_dir}/juce_audio_processors.cpp")
