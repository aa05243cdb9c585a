# JUCE 7.0.5's VST3 wrapper, compiled from a copy with two mends made from the installed JUCE at
# configure time:
# - it trusts the private-data size it reads from the end of a state a host hands in: a damaged size
#   makes it read far outside the block and crash (about one random bit-flip in eight);
# - in a host without a run loop (a headless session) it runs its own message thread, so the
#   plug-in's timers and async callbacks run there while the host calls setActive, setState and the
#   rest from its own threads, even from its audio threads; nothing keeps the two apart. Those calls
#   now wait until that thread is between messages. (The heap damage Ardour 7.3's headless export
#   shows is the host's own: see tools/host-soak.sh -m.) The same holds for an editor: the host
#   creates and sizes it before it attaches it, and only attaching makes the host's thread the
#   message thread, so the plug-in's timers ran meanwhile beside the host's first layout of the same
#   views (heap damage now and then when a window opened). Creating, sizing and scaling an editor
#   wait the same way; attaching takes no lock, since it stops that thread.
set(nq_wrapper_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(NQ_VST3_WRAPPER_DIR "${CMAKE_BINARY_DIR}/vst3_wrapper")
set(nq_wrapper_patched "${NQ_VST3_WRAPPER_DIR}/juce_VST3_Wrapper_guarded.cpp")

if(NOT EXISTS "${nq_wrapper_source}")
    message(FATAL_ERROR "JUCE's VST3 wrapper is missing: ${nq_wrapper_source}")
endif()

file(READ "${nq_wrapper_source}" nq_wrapper_text)
# Replaces one passage of the wrapper; a wrapper without it is not the one these mends were written for.
macro(_nq_wrapper_mend original mended)
    string(FIND "${nq_wrapper_text}" "${original}" nq_at)
    if(nq_at EQUAL -1)
        message(FATAL_ERROR "JUCE's VST3 wrapper is not the one its mends were written for (JUCE 7.0.5): ${nq_wrapper_source}")
    endif()
    string(REPLACE "${original}" "${mended}" nq_wrapper_text "${nq_wrapper_text}")
endmacro()

_nq_wrapper_mend(
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);"
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                // Tolvane: a damaged size must not reach outside the block; the state is refused.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64)
                     || privateDataSize > 4096)
                    return;
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

_nq_wrapper_mend(
"class JuceVST3EditController : public Vst::EditController,"
"// Tolvane: while the wrapper's own message thread runs (the host gave no run loop, or has not yet
// attached a view), a host call from any other thread holds the message manager's lock, so that it
// never meets the plug-in's timers and async callbacks halfway. With the host's run loop the host's
// thread is the message thread: nothing is taken, as before.
class NqHostCallLock
{
public:
    explicit NqHostCallLock (const MessageThread& ownMessageThread)
    {
        if (ownMessageThread.isRunning() && ! MessageManager::getInstance()->isThisTheMessageThread())
            lock.emplace();
    }

private:
    std::optional<MessageManagerLock> lock;
};

class JuceVST3EditController : public Vst::EditController,")

set(nq_host_call_lock "        const NqHostCallLock hostCallLock { *messageThread };\n")
_nq_wrapper_mend(
"    tresult PLUGIN_API initialize (FUnknown* hostContext) override
    {
"
"    tresult PLUGIN_API initialize (FUnknown* hostContext) override
    {
${nq_host_call_lock}")
_nq_wrapper_mend(
"    tresult PLUGIN_API terminate() override
    {
        getPluginInstance().releaseResources();"
"    tresult PLUGIN_API terminate() override
    {
${nq_host_call_lock}        getPluginInstance().releaseResources();")
foreach(nq_call
        "setActive (TBool state)"
        "setState (IBStream* state)"
        "getState (IBStream* state)"
        "setupProcessing (Vst::ProcessSetup& newSetup)"
        "setProcessing (TBool state)")
    _nq_wrapper_mend(
"    tresult PLUGIN_API ${nq_call} override
    {
"
"    tresult PLUGIN_API ${nq_call} override
    {
${nq_host_call_lock}")
endforeach()
_nq_wrapper_mend(
"                                           Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
"
"                                           Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
${nq_host_call_lock}")
_nq_wrapper_mend(
"                                    TBool state) override
    {
"
"                                    TBool state) override
    {
${nq_host_call_lock}")

# The editor's calls from the host before it is attached: its creation, sizes and scale.
_nq_wrapper_mend(
"              pluginInstance (*p.get())
        {
            createContentWrapperComponentIfNeeded();"
"              pluginInstance (*p.get())
        {
            const NqHostCallLock hostCallLock { *messageThread };
            createContentWrapperComponentIfNeeded();")
foreach(nq_call
        "onSize (ViewRect* newSize)"
        "getSize (ViewRect* size)"
        "checkSizeConstraint (ViewRect* rectToCheck)"
        "setContentScaleFactor ([[maybe_unused]] const Steinberg::IPlugViewContentScaleSupport::ScaleFactor factor)")
    _nq_wrapper_mend(
"        tresult PLUGIN_API ${nq_call} override
        {
"
"        tresult PLUGIN_API ${nq_call} override
        {
            const NqHostCallLock hostCallLock { *messageThread };
")
endforeach()

# Rewritten only when it changes, so that configuring again rebuilds nothing.
file(WRITE "${nq_wrapper_patched}.new" "${nq_wrapper_text}")
file(COPY_FILE "${nq_wrapper_patched}.new" "${nq_wrapper_patched}" ONLY_IF_DIFFERENT)
file(REMOVE "${nq_wrapper_patched}.new")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${nq_wrapper_source}")
