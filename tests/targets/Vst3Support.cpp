// The small VST3 host over the SDK's interfaces (see Vst3Support.h). The interface identifiers and
// the SDK's memory stream come from the framework's own VST3 hosting, linked into this program.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "processor/LifeProbe.h"
#include "targets/Vst3Support.h"

#include <atomic>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;

namespace vst3test
{
namespace
{
// Compares a queried 16-byte interface id with an SDK FUID through the SDK's own equality helper,
// so the host objects below can answer queryInterface without comparing bytes themselves.
bool matches (const TUID queried, const FUID& candidate) { return FUnknownPrivate::iidEqual (queried, candidate.toTUID()); }

/** The answer of an object that implements one interface besides FUnknown. */
template <typename Interface>
tresult answer (Interface* self, const TUID queried, void** obj)
{
    // FUnknown and the one implemented interface get the same pointer, which is right only because
    // each class using this derives from a single interface. Frame, with two bases, answers for
    // itself.
    if (matches (queried, FUnknown::iid) || matches (queried, Interface::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    // An unknown interface clears obj before returning kNoInterface, so a caller never reads a
    // stale pointer.
    return kNoInterface;
}

/** Host objects live as long as the host: reference counts do not decide their lifetime. */
#define VANTREL_HOST_OWNED_REFS                           \
    uint32 PLUGIN_API addRef() override { return 1; }     \
    uint32 PLUGIN_API release() override { return 1; }

// One parameter's points for one process call, kept in the order they were added; offsets are
// neither sorted nor checked. Changes holds these queues for both the input and the output changes
// of a call.
class ValueQueue : public Vst::IParamValueQueue
{
public:
    // The id is fixed at construction; Changes::addParameterData finds a parameter's queue by it.
    explicit ValueQueue (Vst::ParamID idIn) : id (idIn) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return answer<Vst::IParamValueQueue> (this, queried, obj); }
    VANTREL_HOST_OWNED_REFS

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        // Negative indexes, indexes past the end and any index on an empty queue give kResultFalse
        // and leave offset and value untouched. process relies on this when it asks an empty
        // output queue for its last point.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        // A point is always appended, never merged with one at the same offset; index reports its
        // position, so a third point gets 2.
        index = getPointCount();
        points.emplace_back (offset, value);
        return kResultTrue;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// The set of parameter queues one process call reads or writes, one queue per parameter id. The
// host fills an input set with add, while the plug-in fills Parts::output through
// addParameterData. clear drops every queue between calls.
class Changes : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return answer<Vst::IParameterChanges> (this, queried, obj); }
    VANTREL_HOST_OWNED_REFS

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Out-of-range indexes give nullptr rather than a queue.
        return index >= 0 && index < getParameterCount() ? queues[(size_t) index].get() : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // A linear search makes a second change of the same id join that id's existing queue. For
        // example, add (5, 0.1), add (7, 0.2), add (5, 0.3) gives two queues, with 5 holding 0.1
        // then 0.3.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->getParameterId() == id)
            {
                index = static_cast<int32> (i);
                return queues[i].get();
            }
        // index is taken before push_back, so it equals the new queue's position.
        index = getParameterCount();
        queues.push_back (std::make_unique<ValueQueue> (id));
        return queues.back().get();
    }

    // Every value goes in at sample offset 0, so several changes of one parameter stack at the
    // block's start in arrival order. The queue index written into index is then overwritten by
    // the point index, which nothing here reads.
    void add (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, value, index);
    }
    // Destroys the queues, so pointers handed out earlier by getParameterData or addParameterData
    // must not be used after this.
    void clear() { queues.clear(); }

private:
    // Held by unique_ptr, so a queue's address stays the same while the vector grows, and
    // handed-out pointers stay valid until clear.
    std::vector<std::unique_ptr<ValueQueue>> queues;
};

/** The notes of the next process call. */
class Events : public Vst::IEventList
{
public:
    // The input event list for process: sendNote pushes into events directly, and process empties
    // it after each call, so a note reaches only one call.
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return answer<Vst::IEventList> (this, queried, obj); }
    VANTREL_HOST_OWNED_REFS

    int32 PLUGIN_API getEventCount() override { return static_cast<int32> (events.size()); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        // Out-of-range indexes give kResultFalse and leave e untouched.
        if (index < 0 || index >= getEventCount())
            return kResultFalse;
        e = events[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        // The event is stored by value in the vector.
        events.push_back (e);
        return kResultOk;
    }

    std::vector<Vst::Event> events;
};

// The host context passed to both the component's and the controller's initialize.
class Application : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        // The probe is offered only when kind.probe set one. Its id is compared as raw bytes
        // before the usual answer; without a probe the query falls through to answer and gets
        // kNoInterface.
        if (probe != nullptr && std::memcmp (queried, vantrel::LifeProbe::iid, sizeof (TUID)) == 0)
        {
            *obj = probe;
            return kResultOk;
        }
        return answer<Vst::IHostApplication> (this, queried, obj);
    }
    VANTREL_HOST_OWNED_REFS

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        // sizeof includes the terminating zero, so memcpy copies the terminator as well; the text
        // fits well inside the 128 UTF-16 units of a String128.
        const char16_t text[] = u"Vantrel test host";
        std::memcpy (name, text, sizeof (text));
        return kResultOk;
    }
    // The host creates no objects for the plug-in: every request gets kResultFalse and a null
    // pointer.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }

    // Not owned here; it comes from kind.probe in SdkHost::load.
    vantrel::LifeProbe* probe = nullptr;
};

/** Records every edit the plug-in announces, to send it back in the next process call, and every
    restart it asks for. */
class Handler : public Vst::IComponentHandler
{
public:
    // Each of the four calls below first logs its arrival from whatever thread. If it came off the
    // host's thread, it is queued and replayed later by takeCallsFromOtherThreads. The counting
    // and recording run only on the host's thread, so they need no lock.
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return answer<Vst::IComponentHandler> (this, queried, obj); }
    VANTREL_HOST_OWNED_REFS

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        logArrival (SdkHost::HandlerCall::Kind::beginEdit, id);
        // Gestures are counted only when handled on the host's thread; a queued begin counts when
        // it is replayed.
        if (! laterOnHostThread ([this, id] { beginEdit (id); }))
            ++gestures[id];
        return kResultOk;
    }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        logArrival (SdkHost::HandlerCall::Kind::performEdit, id);
        // arrived is atomic because it is incremented on whichever thread delivers the edit.
        ++arrived;
        if (laterOnHostThread ([this, id, value] { performEdit (id, value); }))
        {
            ++arrivedFromOtherThreads;
            return kResultOk;
        }
        // Gestures are counted per id, so an edit of B while only A's gesture is open still counts
        // as outside a gesture.
        if (gestures[id] <= 0)
            ++outsideGestures;
        // Counts down only on edits handled on the host's thread. On reaching zero the action runs
        // once, before this edit is kept. exchange empties editAction first, so the action may
        // call atEdit again without rerunning itself. With atEdit (3, f), f runs during the third
        // edit.
        if (editsUntilAction > 0 && --editsUntilAction == 0 && editAction)
            std::exchange (editAction, {}) ();
        // In load, onEdit updates the host's held view of the parameter.
        if (onEdit)
            onEdit (id, value);
        // keep may drop the value once the limit is reached, but edited always records the id, so
        // process still realigns the controller for it.
        keep (id, value);
        edited.push_back (id);
        ++announced;
        ++editsOf[id];
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        logArrival (SdkHost::HandlerCall::Kind::endEdit, id);
        if (! laterOnHostThread ([this, id] { endEdit (id); }))
            --gestures[id];
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        logArrival (SdkHost::HandlerCall::Kind::restart, static_cast<std::uint32_t> (flags));
        // Like the edits, a restart from another thread is only queued here and handled at the
        // next take.
        if (laterOnHostThread ([this, flags] { restartComponent (flags); }))
            return kResultOk;
        restarts.push_back (flags);
        // Only flags that include kParamValuesChanged make the host read every value again; all
        // other flags are only recorded.
        if ((flags & Vst::kParamValuesChanged) != 0 && onValuesChanged)
            onValuesChanged();
        return kResultOk;
    }

    /** Calls that came from another thread (the plug-in's own, running without the host's run
        loop), handled on the host's thread as a host does with them: before its next call or at its
        next idle. */
    void takeCallsFromOtherThreads()
    {
        // The queue is swapped out under the lock, so the calls run without holding it. Calls that
        // arrive while these run wait for the next take.
        std::vector<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> lock (waitingLock);
            calls.swap (waiting);
        }
        // While taking, logArrival skips the replays, which were already logged on arrival.
        taking = true; // logged as they arrived
        for (auto& call : calls)
            call();
        taking = false;
    }

    std::vector<SdkHost::HandlerCall> arrivedCalls() const
    {
        // The log is copied under its lock because plug-in threads may append to it at the same
        // time.
        const std::lock_guard<std::mutex> lock (logLock);
        return callLog;
    }

    /** A change for the next process call, the plug-in's edit or the host's own, in the order
        they came; past the host's limit the newest are dropped. */
    void keep (Vst::ParamID id, Vst::ParamValue value)
    {
        // A keptEdits of 0 means no limit. Otherwise, once recorded holds keptEdits entries, later
        // changes are only counted. With keptEdits 2, a third change before process makes dropped
        // 1. process empties recorded.
        if (keptEdits == 0 || recorded.size() < keptEdits)
            recorded.emplace_back (id, value);
        else
            ++dropped;
    }

    // The input changes for the next process call, consumed and cleared there. readEveryValue and
    // process's own reading of output reports also append here, without going through keep's
    // limit.
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> recorded;
    std::map<Vst::ParamID, int> editsOf; // edits announced per parameter since the last count
    std::vector<Vst::ParamID> edited; // every edit since the last process call, kept or not
    // The flags of every restart handled on the host's thread, in order; restartsWith counts them.
    std::vector<int32> restarts;
    // Set by SdkHost::load to readEveryValue.
    std::function<void()> onValuesChanged;
    // Set by SdkHost::load to hold the edited value in the host's view.
    std::function<void (Vst::ParamID, Vst::ParamValue)> onEdit;
    // Edits handled on the host's thread, whether kept or dropped.
    int announced = 0;
    int dropped = 0;
    int outsideGestures = 0; // edits performed with no edit of that parameter begun
    std::map<Vst::ParamID, int> gestures; // edits begun and not yet ended, per parameter
    // Atomic because plug-in threads increment these while the host's thread reads them.
    std::atomic<int> arrived { 0 }, arrivedFromOtherThreads { 0 };
    std::atomic<int> callsFromOtherThreads { 0 }; // of any of the four functions
    // 0 leaves recorded unbounded; see keep.
    size_t keptEdits = 0;
    // The countdown for editAction set by SdkHost::atEdit; 0 or less never fires.
    int editsUntilAction = 0;
    std::function<void()> editAction;

private:
    // A call from another thread is always counted and logged when it arrives. On the host's
    // thread, a replay during taking is skipped so that each call appears once in the log.
    void logArrival (SdkHost::HandlerCall::Kind kind, std::uint32_t id)
    {
        const auto thread = std::this_thread::get_id();
        if (thread != hostThread)
            ++callsFromOtherThreads;
        else if (taking)
            return;
        const std::lock_guard<std::mutex> lock (logLock);
        callLog.push_back ({ kind, id, thread });
    }

    // false tells the caller to handle the call now. Otherwise a copy of the call is queued for
    // the host's thread.
    bool laterOnHostThread (std::function<void()> call)
    {
        if (std::this_thread::get_id() == hostThread)
            return false;
        const std::lock_guard<std::mutex> lock (waitingLock);
        waiting.push_back (std::move (call));
        return true;
    }

    // Taken when the Handler is built, that is inside the make_unique of Parts in SdkHost::load.
    // The host's thread is therefore the one that called load, and replays run on whichever thread
    // calls the SdkHost methods that take them.
    const std::thread::id hostThread = std::this_thread::get_id();
    std::mutex waitingLock;
    std::vector<std::function<void()>> waiting;
    // A plain bool is enough: it is written in takeCallsFromOtherThreads and read in logArrival
    // only on the host's thread.
    bool taking = false; // the host's thread is taking in calls that came from other threads
    mutable std::mutex logLock;
    std::vector<SdkHost::HandlerCall> callLog;
};

/** The frame of the plug-in's editor, offering the host's run loop. */
class Frame : public IPlugFrame, public Linux::IRunLoop
{
public:
    // With two bases, this points to a different address for each interface, so each answer casts
    // to its own base rather than using the answer template.
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (matches (queried, FUnknown::iid) || matches (queried, IPlugFrame::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (matches (queried, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VANTREL_HOST_OWNED_REFS

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* rect) override
    {
        // Any size the view asks for is passed straight back to the view's onSize; the parent
        // window keeps its 200 by 200.
        return view != nullptr && rect != nullptr ? view->onSize (rect) : kInvalidArgument;
    }

    // Duplicates are allowed; idle polls each stored descriptor and calls its handler when it is
    // readable.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace_back (handler, fd);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // Removes every entry of that handler, whatever descriptor it was registered with.
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }),
                        handlers.end());
        return kResultTrue;
    }
    // Timers are accepted but not kept, so this host never calls a timer handler.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultTrue; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kResultTrue; }

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
};

using GetFactory = IPluginFactory* (PLUGIN_API*) ();
using ModuleEntry = bool (*) (void*);

/** The bundle's binary, loaded once for the program's life. */
IPluginFactory* factory()
{
    // A function-local static, initialised once even under concurrent first calls. A failed load
    // stays null for the rest of the program, with no retry.
    static IPluginFactory* const loaded = []() -> IPluginFactory*
    {
        // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than
        // later; RTLD_LOCAL keeps the bundle's symbols away from later loads.
        auto* handle = dlopen (VANTREL_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;
        // The bundle's ModuleEntry is called with the handle before the factory is asked for. A
        // missing entry point or a false answer gives null.
        if (auto* entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry")); entry == nullptr || ! entry (handle))
            return nullptr;
        auto* get = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        return get != nullptr ? get() : nullptr;
    }();
    return loaded;
}

// The component's state read through an SDK memory stream into a JUCE block.
struct Stream
{
    static juce::MemoryBlock read (Vst::IComponent& component)
    {
        MemoryStream stream;
        // A failed getState gives an empty block, indistinguishable from an empty state.
        if (component.getState (&stream) != kResultOk)
            return {};
        return juce::MemoryBlock (stream.getData(), static_cast<size_t> (stream.getSize()));
    }
};
} // namespace

// Everything one hosted instance uses. The host objects are plain members declared before the
// IPtrs, so they outlive the plug-in references released at destruction; this matches their addRef
// and release doing nothing.
struct SdkHost::Parts
{
    Application application;
    Handler handler;
    Frame frame;
    Changes output;

    // Each IPtr releases its reference when reset or destroyed.
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
    IPtr<IPlugView> view;
    std::unique_ptr<juce::Component> parent;

    // The host's own view of each value: what it set, what the plug-in announced or reported,
    // and what it read from the controller when asked to.
    std::map<Vst::ParamID, Vst::ParamValue> held;

    // The latest value replaces any earlier one.
    void hold (Vst::ParamID id, Vst::ParamValue value) { held[id] = value; }

    // A copy of the options given to load; the destructor and process read it later.
    SdkHost::Kind kind;

    /** Every value read again from the controller: one that differs from the host's view is the
        newest the host has, taken as its own and sent on with the next process call. */
    void readEveryValue()
    {
        // Values are compared exactly. Only a difference, or an id not yet held, is taken in and
        // queued for the next process call. If held[3] is 0.5 and the controller reports 0.25,
        // held becomes 0.25 and (3, 0.25) is appended; a report of 0.5 adds nothing.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            const auto value = controller->getParamNormalized (info.id);
            if (const auto known = held.find (info.id); known == held.end() || known->second != value)
            {
                hold (info.id, value);
                handler.recorded.emplace_back (info.id, value);
            }
        }
    }

    // Found in load, which refuses a plug-in without both of them.
    Vst::ParamID programId = Vst::kNoParamId, bypassId = Vst::kNoParamId;
    int programSteps = 0;
    // Program change and bypass are left out, so the parameterIndex of sendValue, controllerValue
    // and hostValue counts only the other parameters.
    std::vector<Vst::ParamID> ids; // the plug-in's parameters in layout order

    // Replaced in load by kind.longestBlock, at least 1; left and right are sized to it.
    int blockSize = 512;
    std::vector<float> left, right;
    // The samples written by the last process call; output returns exactly this many.
    int samplesOut = 0;

    Events notes;
    // MIDI controller values queued by sendController; process sends them after the recorded
    // changes and then clears them.
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> controllers; // for the next process call
    // Set only by setTime; until then process passes no context.
    bool timeGiven = false;
    Vst::ProcessContext context {};
};

SdkHost::SdkHost (std::unique_ptr<Parts> p) : parts (std::move (p)) {}

std::unique_ptr<SdkHost> SdkHost::load (bool editorOpen, Kind kind)
{
    auto* f = factory();
    if (f == nullptr)
        return nullptr;

    auto p = std::make_unique<Parts>();
    p->kind = kind;
    // jmax keeps the block at least 1 sample even for a zero or negative kind.longestBlock.
    p->blockSize = juce::jmax (1, kind.longestBlock);
    p->left.resize ((size_t) p->blockSize);
    p->right.resize ((size_t) p->blockSize);
    p->application.probe = kind.probe;
    p->handler.keptEdits = kind.keptEdits;
    // Every audio-effect class is tried; if several create, the last one created is kept, because
    // owned replaces the earlier IPtr.
    for (int32 i = 0; i < f->countClasses(); ++i)
    {
        PClassInfo info;
        if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            Vst::IComponent* component = nullptr;
            if (f->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                p->component = owned (component);
        }
    }
    // Returning here drops p, which releases whatever was created so far; terminate is never
    // called on this path.
    if (p->component == nullptr || p->component->initialize (&p->application) != kResultOk)
        return nullptr;

    // The controller class comes from the component, then the same factory creates it.
    TUID controllerClass;
    Vst::IEditController* controller = nullptr;
    if (p->component->getControllerClassId (controllerClass) != kResultOk
        || f->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk)
        return nullptr;
    // owned takes the reference that createInstance returned without adding another.
    p->controller = owned (controller);
    if (p->controller->initialize (&p->application) != kResultOk)
        return nullptr;

    // FUnknownPtr queries each side for IConnectionPoint; both must answer it for the two to be
    // connected.
    p->componentPoint = FUnknownPtr<Vst::IConnectionPoint> (p->component);
    p->controllerPoint = FUnknownPtr<Vst::IConnectionPoint> (p->controller);
    if (p->componentPoint == nullptr || p->controllerPoint == nullptr)
        return nullptr;
    // kind.handlerBeforeConnecting chooses whether the controller gets the handler before or after
    // the two sides connect.
    if (kind.handlerBeforeConnecting)
        p->controller->setComponentHandler (&p->handler);
    // The connection is made in both directions, each side given the other's point.
    p->componentPoint->connect (p->controllerPoint);
    p->controllerPoint->connect (p->componentPoint);
    if (! kind.handlerBeforeConnecting)
        p->controller->setComponentHandler (&p->handler);

    // Walks every controller parameter. It stores each starting value in held, so readEveryValue
    // later sends only differences, and sets the program change and bypass apart. The rest go into
    // ids in layout order. Later program or bypass parameters replace earlier ones.
    for (int32 i = 0; i < p->controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        p->controller->getParameterInfo (i, info);
        p->hold (info.id, p->controller->getParamNormalized (info.id));
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            p->programId = info.id;
            p->programSteps = info.stepCount;
        }
        else if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
        {
            p->bypassId = info.id;
        }
        else
        {
            p->ids.push_back (info.id);
        }
    }
    // A plug-in needs a program parameter with at least one step and a bypass parameter, or load
    // gives null.
    if (p->programId == Vst::kNoParamId || p->programSteps <= 0 || p->bypassId == Vst::kNoParamId)
        return nullptr;

    // The lambdas keep a raw Parts pointer. They live inside that same Parts, and moving the
    // unique_ptr into SdkHost does not move the Parts object, so the pointer stays valid.
    auto* parts = p.get();
    p->handler.onEdit = [parts] (Vst::ParamID id, Vst::ParamValue value) { parts->hold (id, value); };
    p->handler.onValuesChanged = [parts] { parts->readEveryValue(); };

    // The editor under our frame: from here on this thread is the plug-in's message thread.
    if (editorOpen)
    {
        // A 200 by 200 JUCE component put on the desktop supplies the native window that the
        // editor is attached into.
        p->parent = std::make_unique<juce::Component>();
        p->parent->setSize (200, 200);
        p->parent->addToDesktop (0);
        p->view = owned (p->controller->createView (Vst::ViewType::kEditor));
        // The frame is set before attached, so the view has its frame by the time it attaches.
        if (p->view == nullptr || p->view->setFrame (&p->frame) != kResultOk
            || p->view->attached (p->parent->getWindowHandle(), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return nullptr;
    }

    // The processor is the component object itself, queried for IAudioProcessor.
    p->processor = FUnknownPtr<Vst::IAudioProcessor> (p->component);
    if (p->processor == nullptr)
        return nullptr;
    // Only the first audio output bus and the first event input bus are switched on, before setup
    // and activation.
    p->component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    p->component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
    // Realtime, 32-bit, blockSize samples at most, 48 kHz; renderAtDevicePace paces itself with
    // the same rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, p->blockSize, 48000.0 };
    if (p->processor->setupProcessing (setup) != kResultOk || p->component->setActive (true) != kResultOk)
        return nullptr;
    p->processor->setProcessing (true);

    return std::unique_ptr<SdkHost> (new SdkHost (std::move (p)));
}

// Undoes load in reverse: stop processing, deactivate, detach the editor, disconnect, drop the
// handler, then terminate both sides.
SdkHost::~SdkHost()
{
    auto& p = *parts;
    p.processor->setProcessing (false);
    p.component->setActive (false);
    if (p.view != nullptr)
    {
        // removed comes before setFrame (nullptr), so the view detaches while it still has its
        // frame.
        p.view->removed();
        p.view->setFrame (nullptr);
        p.view = nullptr;
    }
    p.componentPoint->disconnect (p.controllerPoint);
    p.controllerPoint->disconnect (p.componentPoint);
    // From here on the plug-in has no handler to call.
    p.controller->setComponentHandler (nullptr);
    // With componentEndsFirst, the component is terminated and all three of its references
    // released before the controller terminates. Otherwise the controller terminates first, and
    // the component is released only when Parts is destroyed.
    if (p.kind.componentEndsFirst)
    {
        // The component goes at once; the controller, terminated last, holds the processor until then.
        p.component->terminate();
        p.processor = nullptr;
        p.componentPoint = nullptr;
        p.component = nullptr;
        p.controller->terminate();
    }
    else
    {
        p.controller->terminate();
        p.component->terminate();
    }
}

// stepCount steps give one more program: a stepCount of 3 covers 0, 1/3, 2/3 and 1, four programs.
int SdkHost::numPrograms() const { return parts->programSteps + 1; }
int SdkHost::longestBlock() const { return parts->blockSize; }

void SdkHost::setProgram (int index)
{
    parts->handler.takeCallsFromOtherThreads(); // they came before this
    // With 3 steps, index 2 becomes 2/3. index is not clamped.
    const auto value = static_cast<Vst::ParamValue> (index) / parts->programSteps;
    // Set on the controller, in the host's view, and queued for the processor; the queued value
    // counts toward keptEdits.
    parts->controller->setParamNormalized (parts->programId, value);
    parts->hold (parts->programId, value);
    parts->handler.keep (parts->programId, value);
}

void SdkHost::restore (const juce::MemoryBlock& componentState)
{
    parts->handler.takeCallsFromOtherThreads(); // they came before this
    // Each reader gets its own stream over the same bytes, so each starts at position 0. The
    // results of setState and setComponentState are not checked.
    MemoryStream forComponent (const_cast<void*> (componentState.getData()), static_cast<TSize> (componentState.getSize()));
    parts->component->setState (&forComponent);
    MemoryStream forController (const_cast<void*> (componentState.getData()), static_cast<TSize> (componentState.getSize()));
    parts->controller->setComponentState (&forController);
}

void SdkHost::setBypass (bool bypassed)
{
    parts->handler.takeCallsFromOtherThreads(); // they came before this
    // Bypass is the normalized 1.0 or 0.0, sent to the controller, the host's view and the next
    // process call.
    parts->controller->setParamNormalized (parts->bypassId, bypassed ? 1.0 : 0.0);
    parts->hold (parts->bypassId, bypassed ? 1.0 : 0.0);
    parts->handler.keep (parts->bypassId, bypassed ? 1.0 : 0.0);
}

void SdkHost::sendValue (int parameterIndex, double value)
{
    parts->handler.takeCallsFromOtherThreads(); // they came before this
    // parameterIndex is not checked against ids.
    const auto id = parts->ids[(size_t) parameterIndex];
    parts->controller->setParamNormalized (id, value);
    parts->hold (id, value);
    parts->handler.keep (id, value);
}

// -1 selects the parameter flush branch of process.
void SdkHost::flush() { process (-1); }

// The action runs during the n-th edit handled on the host's thread from now; it replaces any
// action still pending.
void SdkHost::atEdit (int n, std::function<void()> action)
{
    parts->handler.editsUntilAction = n;
    parts->handler.editAction = std::move (action);
}

// Clamped to 0..blockSize: a negative count becomes a zero-sample call with buses, never a flush,
// and larger counts are cut to the buffer size.
void SdkHost::processBlock (int numSamples) { process (juce::jlimit (0, parts->blockSize, numSamples)); }

void SdkHost::process (int numSamples)
{
    parts->handler.takeCallsFromOtherThreads(); // they came before this
    // What the plug-in announced or reported and the host's own changes go in in the order they
    // came (as far as the host keeps them).
    auto& p = *parts;
    // A fresh set for each call. Because add groups by id, the queues come in order of each id's
    // first appearance. For example, (A, 0.1), (B, 0.2), (A, 0.3) gives queue A holding 0.1 then
    // 0.3, and queue B holding 0.2.
    Changes ordered;
    for (const auto& [id, value] : p.handler.recorded)
        ordered.add (id, value);
    for (const auto& [id, value] : p.controllers)
        ordered.add (id, value);
    p.controllers.clear();
    // A host of edits only brings the controller in line with its own view of each control the
    // plug-in edited, whether it kept the edit for this call or not; the program is none of its
    // controls.
    for (const auto id : p.handler.edited)
        if (! p.kind.followsReports && id != p.programId)
            p.controller->setParamNormalized (id, p.held[id]);
    // Emptied before process, so the reports added after the call below go into the next call
    // only.
    p.handler.recorded.clear();
    p.handler.edited.clear();

    // These buffers hold blockSize samples; processBlock keeps numSamples within that.
    float* channels[] = { p.left.data(), p.right.data() };
    Vst::AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers32 = channels;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // A parameter flush: no samples and no buses, only the parameter changes in and out.
    const bool flushing = numSamples < 0;
    // A flush passes zero samples, no output bus and a null outputs pointer.
    data.numSamples = flushing ? 0 : numSamples;
    data.numOutputs = flushing ? 0 : 1;
    data.outputs = flushing ? nullptr : &out;
    data.inputParameterChanges = &ordered;
    data.outputParameterChanges = &p.output;
    data.inputEvents = &p.notes;
    // No context until setTime, then the same context on every later call.
    data.processContext = p.timeGiven ? &p.context : nullptr;
    p.processor->process (data);
    // Each note is delivered once: the list is emptied after the call.
    p.notes.events.clear();
    // Read back after the call; a flush leaves it 0, so output then returns empty vectors.
    p.samplesOut = data.numSamples;

    // What the processor reports: the host takes it as the plug-in's value, on the controller too
    // (or, keeping its controls from edits alone, as a meter's reading that changes nothing).
    for (int32 i = 0; i < (p.kind.followsReports ? p.output.getParameterCount() : 0); ++i)
    {
        auto* queue = p.output.getParameterData (i);
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        // An empty queue asks for point -1, which fails, so it is skipped.
        if (queue != nullptr && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
        {
            p.controller->setParamNormalized (queue->getParameterId(), value);
            p.hold (queue->getParameterId(), value);
            p.handler.recorded.emplace_back (queue->getParameterId(), value);
        }
    }
    // Cleared on every call, so reports never carry over.
    p.output.clear();
}

void SdkHost::setTime (const Time& time)
{
    auto& c = parts->context;
    // Reset first, so fields from an earlier setTime do not linger. With only hasSystemTime set,
    // state becomes kSystemTimeValid alone.
    c = {};
    c.sampleRate = time.sampleRate;
    c.systemTime = time.systemTime;
    c.continousTimeSamples = time.continuousSamples;
    c.state = (time.hasSystemTime ? Vst::ProcessContext::kSystemTimeValid : 0u)
              | (time.hasContinuousTime ? Vst::ProcessContext::kContTimeValid : 0u);
    parts->timeGiven = true;
}

void SdkHost::sendNote (int note, float velocity)
{
    Vst::Event e {};
    // A positive velocity gives a note-on; zero or negative gives a note-off. noteId -1 and the
    // zero-initialised offset and bus apply to both.
    if (velocity > 0.0f)
    {
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn.pitch = static_cast<int16> (note);
        e.noteOn.velocity = velocity;
        e.noteOn.noteId = -1;
    }
    else
    {
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff.pitch = static_cast<int16> (note);
        e.noteOff.noteId = -1;
    }
    parts->notes.events.push_back (e);
}

std::uint32_t SdkHost::controllerParameterId (int controller) const
{
    // A VST3 host sends controllers as changes of the parameters the plug-in maps them to.
    FUnknownPtr<Vst::IMidiMapping> mapping (parts->controller);
    Vst::ParamID id = Vst::kNoParamId;
    // Asks for the assignment on bus 0, channel 0. A plug-in without IMidiMapping, or with no
    // assignment for that controller, gives kNoParamId.
    if (mapping == nullptr || mapping->getMidiControllerAssignment (0, 0, static_cast<Vst::CtrlNumber> (controller), id) != kResultTrue)
        return Vst::kNoParamId;
    return id;
}

bool SdkHost::sendController (int controller, int value)
{
    const auto id = controllerParameterId (controller);
    if (id == Vst::kNoParamId)
        return false;
    // Clamped to 0..127, then normalized: 64 becomes about 0.504 and 200 becomes 1.0. It goes
    // after the other changes of the next process call and does not count toward keptEdits.
    parts->controllers.emplace_back (id, juce::jlimit (0, 127, value) / 127.0);
    return true;
}

std::vector<float> SdkHost::output (int channel) const
{
    // Channel 0 is left and any other channel is right; only the samples of the last call are
    // copied.
    const auto& samples = channel == 0 ? parts->left : parts->right;
    return std::vector<float> (samples.begin(), samples.begin() + parts->samplesOut);
}

void SdkHost::idle()
{
    // Calls queued from plug-in threads run first, as they came before this idle.
    parts->handler.takeCallsFromOtherThreads();

    // Only descriptors with something to read: the plug-in's handlers read without waiting.
    for (int round = 0; round < 100; ++round)
    {
        bool any = false;
        // Iterates a copy, so handlers may register or unregister during their callbacks.
        const auto handlers = parts->frame.handlers;
        for (const auto& [handler, fd] : handlers)
        {
            pollfd ready { fd, POLLIN, 0 };
            // A zero timeout, so poll never waits.
            if (poll (&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0)
            {
                handler->onFDIsSet (fd);
                any = true;
            }
        }
        if (! any)
            return;
    }
}

juce::MemoryBlock SdkHost::componentState() { return Stream::read (*parts->component); }

double SdkHost::controllerValue (int parameterIndex)
{
    // -1.0 marks an index outside ids, a value no normalized parameter can hold.
    return parameterIndex >= 0 && parameterIndex < (int) parts->ids.size()
               ? parts->controller->getParamNormalized (parts->ids[(size_t) parameterIndex])
               : -1.0;
}

double SdkHost::hostValue (int parameterIndex)
{
    if (parameterIndex < 0 || parameterIndex >= (int) parts->ids.size())
        return -1.0;
    // The host's own view, not the controller's; -1.0 also marks an id never held.
    const auto known = parts->held.find (parts->ids[(size_t) parameterIndex]);
    return known != parts->held.end() ? known->second : -1.0;
}

int SdkHost::hostProgram() const
{
    const auto known = parts->held.find (parts->programId);
    // Rounded back to an index: with 3 steps, a held value of about 0.667 gives 2.
    return known != parts->held.end() ? juce::roundToInt (known->second * parts->programSteps) : -1;
}

int SdkHost::controllerProgram()
{
    // The same conversion from the controller's current value, with no -1 case.
    return juce::roundToInt (parts->controller->getParamNormalized (parts->programId) * parts->programSteps);
}

int SdkHost::announcedEdits() const { return parts->handler.announced; }

int SdkHost::mostEditsOfOneParameter() const
{
    // The largest per-parameter count since the last forgetEditCounts; 0 when there were no edits.
    int most = 0;
    for (const auto& [id, edits] : parts->handler.editsOf)
        most = std::max (most, edits);
    return most;
}

void SdkHost::forgetEditCounts() { parts->handler.editsOf.clear(); }

int SdkHost::droppedChanges() const { return parts->handler.dropped; }

int SdkHost::editsArrived() const { return parts->handler.arrived.load(); }

int SdkHost::editsFromOtherThreads() const { return parts->handler.arrivedFromOtherThreads.load(); }
int SdkHost::handlerCallsFromOtherThreads() const { return parts->handler.callsFromOtherThreads.load(); }
int SdkHost::editsOutsideGestures() const { return parts->handler.outsideGestures; }

// Activates before starting processing and stops processing before deactivating, the same order as
// load and the destructor.
void SdkHost::setActive (bool active)
{
    if (active)
    {
        parts->component->setActive (true);
        parts->processor->setProcessing (true);
    }
    else
    {
        parts->processor->setProcessing (false);
        parts->component->setActive (false);
    }
}

// Each round idles, renders a block if asked, tests holds, then sleeps 1 ms; holds sees the calls
// replayed by that idle. With 0 rounds this returns false at once.
bool SdkHost::waitUntil (const std::function<bool()>& holds, int rounds, bool processing)
{
    for (int round = 0; round < rounds; ++round)
    {
        idle();
        if (processing)
            processBlock();
        if (holds())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

int SdkHost::restartsWith (int flag) const
{
    // A restart counts once if its flags share any bit with flag, however many bits match.
    return (int) std::count_if (parts->handler.restarts.begin(), parts->handler.restarts.end(), [flag] (int32 flags) { return (flags & flag) != 0; });
}
std::vector<SdkHost::HandlerCall> SdkHost::handlerCalls() const { return parts->handler.arrivedCalls(); }

// Counts parameter ids with more begins than ends in the log, whatever thread each call arrived
// on. For example, begin 5, begin 5, end 5 leaves one open.
int SdkHost::editsLeftOpen() const
{
    std::map<std::uint32_t, int> open;
    for (const auto& call : handlerCalls())
        if (call.kind == HandlerCall::Kind::beginEdit)
            ++open[call.id];
        else if (call.kind == HandlerCall::Kind::endEdit)
            --open[call.id];
    return (int) std::count_if (open.begin(), open.end(), [] (const auto& entry) { return entry.second > 0; });
}

Vst::IComponent& SdkHost::component() { return *parts->component; }
Vst::IEditController& SdkHost::controller() { return *parts->controller; }
Vst::IAudioProcessor& SdkHost::audioProcessor() { return *parts->processor; }
std::uint32_t SdkHost::programParameterId() const { return parts->programId; }
// parameterIndex is not checked against ids.
std::uint32_t SdkHost::parameterId (int parameterIndex) const { return parts->ids[(size_t) parameterIndex]; }
int SdkHost::numParameters() const { return (int) parts->ids.size(); }

// Stops at the first audio-effect class that creates. The caller gets the createInstance reference
// and an uninitialized component, or null when the bundle did not load.
Vst::IComponent* makeComponent()
{
    auto* f = factory();
    for (int32 i = 0; f != nullptr && i < f->countClasses(); ++i)
    {
        PClassInfo info;
        if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            Vst::IComponent* component = nullptr;
            if (f->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                return component;
        }
    }
    return nullptr;
}

// Drives the hosted processor directly, not through SdkHost::process: no replayed handler calls,
// notes, output changes or context. stop may be null; when given, it is checked before each block.
void renderAtDevicePace (SdkHost& host, int blocks, int automatedParameters, std::atomic<int>& rendered, const std::atomic<bool>* stop,
                         int movedController)
{
    // A negative movedController, or one with no assignment, moves no controller.
    const auto controllerId = movedController >= 0 ? host.controllerParameterId (movedController) : Vst::kNoParamId;
    const int blockSize = host.longestBlock();
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* channels[] = { left.data(), right.data() };
    Vst::AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers32 = channels;

    // Reused for every block and cleared at its start, so each block carries only its own changes.
    Changes automation;
    for (int block = 0; block < blocks && (stop == nullptr || ! stop->load()); ++block)
    {
        automation.clear();
        for (int k = 0; k < automatedParameters; ++k)
            automation.add (host.parameterId ((block * 37 + k * 91) % host.numParameters()), (block % 8) / 8.0);
        if (controllerId != Vst::kNoParamId)
            automation.add (controllerId, ((block * 13) % 128) / 127.0);

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &automation;
        host.audioProcessor().process (data);
        // Counts blocks processed.
        rendered.fetch_add (1);
        // One block's duration at 48 kHz in whole microseconds: 512 samples give 512000000 / 48000
        // = 10666 µs.
        std::this_thread::sleep_for (std::chrono::microseconds (1000000 * blockSize / 48000));
    }
}
} // namespace vst3test
