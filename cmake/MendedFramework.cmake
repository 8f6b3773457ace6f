# Two faults of JUCE 7.0.5 that later versions of the framework mend are mended here, each in a copy
# of its module in the build folder: the module's one compiled source is taken from the copy by
# everything that links the module, its headers stay the installed ones, and configuring stops
# with a clear message if the framework's code is not the code a mend was written for.

# vantrel_mend_juce_module(<module> <file in the module> <text as shipped> <mended text> [...])
# Each pair of texts is one change; every shipped text must be found.
function(vantrel_mend_juce_module module file)
    set(shipped_dir "${JUCE_MODULES_DIR}/${module}")
    set(mended_dir "${CMAKE_BINARY_DIR}/juce_mended/${module}")
    file(REMOVE_RECURSE "${mended_dir}")
    file(COPY "${shipped_dir}/" DESTINATION "${mended_dir}")

    file(READ "${mended_dir}/${file}" text)
    # The texts are C++ with semicolons: read one by one, never as a list.
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE 2 ${last} 2)
        math(EXPR j "${i} + 1")
        set(shipped "${ARGV${i}}")
        set(mended "${ARGV${j}}")
        string(FIND "${text}" "${shipped}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "The framework's ${shipped_dir}/${file} is not the code this build "
                                "mends: look at it and update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.")
        endif()
        string(REPLACE "${shipped}" "${mended}" text "${text}")
    endforeach()
    file(WRITE "${mended_dir}/${file}" "${text}")

    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${shipped_dir}/${module}\\.cpp$" "${mended_dir}/${module}.cpp")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
    set(VANTREL_MENDED_JUCE_SOURCES ${VANTREL_MENDED_JUCE_SOURCES} "${mended_dir}/${module}.cpp" PARENT_SCOPE)
endfunction()

# MessageManager::Lock lets the thread that asked for the lock return with it as soon as the message
# thread has set the "done" flag, before that thread has signalled the lock's event: the asking
# thread may then release and destroy the lock (a MessageManagerLock on its stack) while the
# message thread still signals it, a use after free that crashes or hangs the message thread. The
# framework's VST3 layer takes such a lock on the host's thread whenever a host lets go of the
# component off the message thread, so any host that ends an instance on a thread of its own can
# meet it. Mended: the asking thread waits for the signal itself, and only then looks at the flag;
# the signal has let go of the event before that thread can destroy it.
vantrel_mend_juce_module(juce_events messages/juce_MessageManager.cpp
[=[        while (abortWait.get() == 0)
            lockedEvent.wait (-1);
]=]
[=[        do
            lockedEvent.wait (-1);
        while (abortWait.get() == 0);
]=])

# ChildProcess builds the new program's argument list in the child, between fork and exec. A child
# of a process with other threads may only make async-signal-safe calls there: an allocator lock
# that another thread held at the fork is held for ever in the child. The C library's allocator
# guards against that, the sanitizers' allocator (GCC 12) does not, and the framework forks so
# whenever its desktop starts on a display without a settings manager (to ask gsettings for the
# theme), with the plug-in's and the host's threads running: such a child spun for ever, orphaned,
# a core's worth of processor time lost to the rest of the run. Mended: the list is built before
# the fork, and the child only redirects its handles and executes.
vantrel_mend_juce_module(juce_core native/juce_posix_SharedCode.h
[=[        if (pipe (pipeHandles) == 0)
        {
            auto result = fork();
]=]
[=[        if (pipe (pipeHandles) == 0)
        {
            Array<char*> argv;

            for (auto& arg : arguments)
                if (arg.isNotEmpty())
                    argv.add (const_cast<char*> (arg.toRawUTF8()));

            argv.add (nullptr);

            auto result = fork();
]=]
[=[                close (pipeHandles[1]);

                Array<char*> argv;

                for (auto& arg : arguments)
                    if (arg.isNotEmpty())
                        argv.add (const_cast<char*> (arg.toRawUTF8()));

                argv.add (nullptr);

                execvp]=]
[=[                close (pipeHandles[1]);

                execvp]=])
