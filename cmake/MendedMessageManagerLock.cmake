# JUCE 7.0.5's MessageManager::Lock lets the thread that asked for the lock return with it as soon
# as the message thread has set the "done" flag, before that thread has signalled the lock's event:
# the asking thread may then release and destroy the lock (a MessageManagerLock on its stack)
# while the message thread still signals it, a use after free that crashes or hangs the message
# thread. The framework's VST3 layer takes such a lock on the host's thread whenever a host lets
# go of the component off the message thread, so any host that ends an instance on a thread of its
# own can meet it. Later versions of the framework mend it; until then the events module is
# compiled from a copy in the build folder in which the asking thread waits for the signal itself,
# and only then looks at the flag: the signal has let go of the event before that thread can
# destroy it. Nothing else of the module changes, and its headers are the installed ones.

set(_juce_events_dir "${JUCE_MODULES_DIR}/juce_events")
set(_mended_dir "${CMAKE_BINARY_DIR}/juce_mended/juce_events")
file(REMOVE_RECURSE "${_mended_dir}")
file(COPY "${_juce_events_dir}/" DESTINATION "${_mended_dir}")

set(_lock_source "${_mended_dir}/messages/juce_MessageManager.cpp")
file(READ "${_lock_source}" _text)
set(_waits_for_the_flag [=[        while (abortWait.get() == 0)
            lockedEvent.wait (-1);
]=])
set(_waits_for_the_signal [=[        do
            lockedEvent.wait (-1);
        while (abortWait.get() == 0);
]=])
string(FIND "${_text}" "${_waits_for_the_flag}" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "The framework's MessageManager::Lock is not the one this build mends: look at "
                        "${_juce_events_dir}/messages/juce_MessageManager.cpp and update ${CMAKE_CURRENT_LIST_FILE}.")
endif()
string(REPLACE "${_waits_for_the_flag}" "${_waits_for_the_signal}" _text "${_text}")
file(WRITE "${_lock_source}" "${_text}")

# The module's one compiled source, taken from the copy by everything that links the module.
get_target_property(_sources juce_events INTERFACE_SOURCES)
list(TRANSFORM _sources REPLACE "^${_juce_events_dir}/juce_events\\.cpp$" "${_mended_dir}/juce_events.cpp")
set_target_properties(juce_events PROPERTIES INTERFACE_SOURCES "${_sources}")
set(VANTREL_MENDED_JUCE_SOURCES "${_mended_dir}/juce_events.cpp")
