/*
 * Declares the C-layout tables through which a CLAP host and this plug-in reach each other;
 * nothing here runs. Control starts at PluginEntry: the host calls init, then getFactory with
 * pluginFactoryId, and the factory's createPlugin returns a Plugin bound to a Host. Each side then
 * asks the other for extension tables by identifier string through getExtension. The host drives
 * audio by passing a Process whose event lists are read by count and index. The static_asserts
 * stop the build wherever padding or pointer size would move a field.
 */
#pragma once

// The project's own declarations of the parts of the CLAP 1.2 C ABI that Vantrel uses: the entry
// point, the plug-in factory, plug-in and host objects, the process call with its events, and the
// extensions the plug-in offers or asks its host for. Everything here is plain data and function
// pointers with C layout; the static assertions at the end pin the sizes and offsets that a host
// compiled against the published ABI relies on (x86_64 Linux).
//
// Names follow the project's style; the layouts, numeric constants and identifier strings are those
// of the ABI. The header needs nothing but the C++ standard library, so the test host uses it too.

#include <cstddef>
#include <cstdint>

namespace vantrel::clap
{
//==============================================================================
// Basic types

using ClapId = std::uint32_t;
// All 32 bits set: the id that names nothing.
constexpr ClapId invalidId = 0xFFFFFFFFu;

/** Beat and second positions are fixed point with 31 fractional bits. */
using BeatTime = std::int64_t;
using SecTime = std::int64_t;
// Example: 1.5 beats is 1.5 × 2147483648 = 3221225472 in BeatTime; dividing by the factor gives
// the beats back.
constexpr std::int64_t beatTimeFactor = std::int64_t (1) << 31;
constexpr std::int64_t secTimeFactor = std::int64_t (1) << 31;

// Fixed char arrays of this size hold names inside the info structs, so a name has at most 255
// characters before its terminating null.
constexpr std::size_t nameSize = 256;
constexpr std::size_t pathSize = 1024;

// Three 32-bit fields with no padding make 12 bytes; the asserts below count on that when they
// place the next field at 16.
struct Version
{
    std::uint32_t versionMajor;
    std::uint32_t versionMinor;
    std::uint32_t versionRevision;
};

/** The ABI version this plug-in is written against. */
constexpr Version abiVersion { 1, 2, 7 };

/** A host or plug-in is compatible when it speaks ABI version 1 or later. */
constexpr bool isCompatible (const Version& v) noexcept { return v.versionMajor >= 1; }

// Declared ahead because the factory and the function tables point to these before they are
// defined.
struct Host;
struct Plugin;
struct Process;

//==============================================================================
// Entry and factory

struct PluginEntry
{
    Version clapVersion;
    // Receives the path of the plug-in's file; a false result reports failure.
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    // Returns an untyped table that the caller casts according to factoryId; for pluginFactoryId
    // it is a PluginFactory, and an unknown id yields null.
    const void* (*getFactory) (const char* factoryId);
};

constexpr const char* pluginFactoryId = "clap.plugin-factory";

struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated list
};

// Every function takes the factory itself as its first argument, in place of this;
// getPluginDescriptor takes indexes 0 to getPluginCount() - 1.
struct PluginFactory
{
    std::uint32_t (*getPluginCount) (const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor) (const PluginFactory* factory, std::uint32_t index);
    const Plugin* (*createPlugin) (const PluginFactory* factory, const Host* host, const char* pluginId);
};

//==============================================================================
// Host and plug-in objects

struct Host
{
    Version clapVersion;
    // The host's own pointer, opaque to the plug-in.
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns the host's table for an extension id, such as HostParams for extParams, or null when
    // the host lacks that extension.
    const void* (*getExtension) (const Host* host, const char* extensionId);
    void (*requestRestart) (const Host* host);
    void (*requestProcess) (const Host* host);
    // Asks for a later onMainThread call on the plug-in.
    void (*requestCallback) (const Host* host);
};

using ProcessStatus = std::int32_t;
// Values that Plugin::process returns; processError is 0, so a zeroed result reads as an error.
enum : ProcessStatus
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4
};

struct Plugin
{
    const PluginDescriptor* desc;
    // The plug-in's own state: every function below receives the Plugin pointer and reaches that
    // state through this field.
    void* pluginData;
    bool (*init) (const Plugin* plugin);
    void (*destroy) (const Plugin* plugin);
    // minFrames and maxFrames bound the framesCount of the process calls that follow, so buffers
    // can be sized here.
    bool (*activate) (const Plugin* plugin, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void (*deactivate) (const Plugin* plugin);
    bool (*startProcessing) (const Plugin* plugin);
    void (*stopProcessing) (const Plugin* plugin);
    void (*reset) (const Plugin* plugin);
    ProcessStatus (*process) (const Plugin* plugin, const Process* process);
    const void* (*getExtension) (const Plugin* plugin, const char* extensionId);
    void (*onMainThread) (const Plugin* plugin);
};

//==============================================================================
// Events

constexpr std::uint16_t coreEventSpaceId = 0;

// Bits of EventHeader::flags.
enum EventFlags : std::uint32_t
{
    eventIsLive = 1u << 0,
    eventDontRecord = 1u << 1
};

// Values of EventHeader::type within coreEventSpaceId; the type tells which struct below begins
// with that header.
enum EventType : std::uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12
};

struct EventHeader
{
    std::uint32_t size; // of the whole event, header included
    std::uint32_t time; // sample offset within the block
    // Events outside coreEventSpaceId carry types that this enumeration does not list.
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

/** Note on, off, choke and end. Key, channel, port and note id may be -1 as wildcards. */
struct EventNote
{
    EventHeader header;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double velocity; // 0..1
};

struct EventNoteExpression
{
    EventHeader header;
    std::int32_t expressionId;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct EventParamValue
{
    EventHeader header;
    ClapId paramId;
    // Echoes ParamInfo::cookie for the same parameter, so the plug-in can reach the parameter
    // without looking up paramId.
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value; // plain value
};

struct EventParamMod
{
    EventHeader header;
    ClapId paramId;
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    // The offset added to the parameter's plain value, in the same units as
    // EventParamValue::value.
    double amount;
};

// Begin and end share this struct, and header.type tells them apart; five 4-byte fields make 20
// bytes with no trailing padding.
struct EventParamGesture
{
    EventHeader header;
    ClapId paramId;
};

// The has-flags say which EventTransport fields hold values; the is-flags describe the play state.
enum TransportFlags : std::uint32_t
{
    transportHasTempo = 1u << 0,
    transportHasBeatsTimeline = 1u << 1,
    transportHasSecondsTimeline = 1u << 2,
    transportHasTimeSignature = 1u << 3,
    transportIsPlaying = 1u << 4,
    transportIsRecording = 1u << 5,
    transportIsLoopActive = 1u << 6,
    transportIsWithinPreRoll = 1u << 7
};

struct EventTransport
{
    EventHeader header;
    std::uint32_t flags;
    BeatTime songPosBeats;
    SecTime songPosSeconds;
    double tempo; // beats per minute
    double tempoInc; // tempo increment per sample
    BeatTime loopStartBeats;
    BeatTime loopEndBeats;
    SecTime loopStartSeconds;
    SecTime loopEndSeconds;
    // Beat position at which the current bar starts, in BeatTime.
    BeatTime barStart;
    std::int32_t barNumber;
    std::uint16_t timeSigNumerator;
    std::uint16_t timeSigDenominator;
};

struct EventMidi
{
    EventHeader header;
    std::uint16_t portIndex;
    // One status byte and two data bytes; 16 + 2 + 3 = 21 bytes, padded to 24 for the header's
    // 4-byte alignment.
    std::uint8_t data[3];
};

struct EventMidiSysex
{
    EventHeader header;
    std::uint16_t portIndex;
    // Points to size bytes of the message; the struct holds only the pointer.
    const std::uint8_t* buffer;
    std::uint32_t size;
};

struct EventMidi2
{
    EventHeader header;
    std::uint16_t portIndex;
    // Four 32-bit words; two padding bytes after portIndex put data at 20, for 36 bytes in all.
    std::uint32_t data[4];
};

struct InputEvents
{
    void* ctx;
    std::uint32_t (*size) (const InputEvents* list);
    // A reader checks spaceId and type before treating the header as the start of a larger event;
    // index runs from 0 to size() - 1.
    const EventHeader* (*get) (const InputEvents* list, std::uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    // Returns false when the host cannot take the event.
    bool (*tryPush) (const OutputEvents* list, const EventHeader* event);
};

//==============================================================================
// Process

struct AudioBuffer
{
    // Each port fills one of the two, as an array of channelCount channel pointers.
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    // Bit i set means channel i holds one value for the whole block; the 64 bits cover only the
    // first 64 channels.
    std::uint64_t constantMask;
};

struct Process
{
    // A running sample count, or -1 when the host keeps none.
    std::int64_t steadyTime;
    std::uint32_t framesCount;
    const EventTransport* transport; // null when the host has no transport
    // Arrays of audioInputsCount and audioOutputsCount buffers, one for each port.
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

//==============================================================================
// Extension: audio ports

constexpr const char* extAudioPorts = "clap.audio-ports";
// Values for AudioPortInfo::portType.
constexpr const char* portMono = "mono";
constexpr const char* portStereo = "stereo";

enum AudioPortFlags : std::uint32_t
{
    audioPortIsMain = 1u << 0,
    audioPortSupports64Bits = 1u << 1,
    audioPortPrefers64Bits = 1u << 2,
    audioPortRequiresCommonSampleSize = 1u << 3
};

struct AudioPortInfo
{
    ClapId id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    // The id of the port on the other side that may share this port's buffer, or invalidId.
    ClapId inPlacePair;
};

struct PluginAudioPorts
{
    std::uint32_t (*count) (const Plugin* plugin, bool isInput);
    bool (*get) (const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

struct HostAudioPorts
{
    bool (*isRescanFlagSupported) (const Host* host, std::uint32_t flag);
    void (*rescan) (const Host* host, std::uint32_t flags);
};

//==============================================================================
// Extension: note ports

constexpr const char* extNotePorts = "clap.note-ports";

// Bit flags: supportedDialects ORs them together, while preferredDialect holds one.
enum NoteDialect : std::uint32_t
{
    noteDialectClap = 1u << 0,
    noteDialectMidi = 1u << 1,
    noteDialectMidiMpe = 1u << 2,
    noteDialectMidi2 = 1u << 3
};

// Twelve bytes of id and dialects, then the name, with no padding: 268 bytes.
struct NotePortInfo
{
    ClapId id;
    std::uint32_t supportedDialects;
    std::uint32_t preferredDialect;
    char name[nameSize];
};

struct PluginNotePorts
{
    std::uint32_t (*count) (const Plugin* plugin, bool isInput);
    bool (*get) (const Plugin* plugin, std::uint32_t index, bool isInput, NotePortInfo* info);
};

struct HostNotePorts
{
    std::uint32_t (*supportedDialects) (const Host* host);
    void (*rescan) (const Host* host, std::uint32_t flags);
};

//==============================================================================
// Extension: parameters

constexpr const char* extParams = "clap.params";

// Bits of ParamInfo::flags.
enum ParamInfoFlags : std::uint32_t
{
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsAutomatablePerNoteId = 1u << 6,
    paramIsAutomatablePerKey = 1u << 7,
    paramIsAutomatablePerChannel = 1u << 8,
    paramIsAutomatablePerPort = 1u << 9,
    paramIsModulatable = 1u << 10,
    paramIsModulatablePerNoteId = 1u << 11,
    paramIsModulatablePerKey = 1u << 12,
    paramIsModulatablePerChannel = 1u << 13,
    paramIsModulatablePerPort = 1u << 14,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16
};

struct ParamInfo
{
    ClapId id;
    std::uint32_t flags;
    void* cookie;
    char name[nameSize];
    // The parameter's group path, bounded by its array to at most 1023 characters.
    char module[pathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams
{
    std::uint32_t (*count) (const Plugin* plugin);
    bool (*getInfo) (const Plugin* plugin, std::uint32_t paramIndex, ParamInfo* info);
    // Writes the plain value through value; a false return means no value was given.
    bool (*getValue) (const Plugin* plugin, ClapId paramId, double* value);
    // capacity is the size of buffer in bytes.
    bool (*valueToText) (const Plugin* plugin, ClapId paramId, double value, char* buffer, std::uint32_t capacity);
    bool (*textToValue) (const Plugin* plugin, ClapId paramId, const char* text, double* value);
    // Exchanges parameter events while process is not being called.
    void (*flush) (const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Bits for HostParams::rescan.
enum ParamRescanFlags : std::uint32_t
{
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3
};

// Bits for HostParams::clear.
enum ParamClearFlags : std::uint32_t
{
    paramClearAll = 1u << 0,
    paramClearAutomations = 1u << 1,
    paramClearModulations = 1u << 2
};

struct HostParams
{
    void (*rescan) (const Host* host, std::uint32_t flags);
    void (*clear) (const Host* host, ClapId paramId, std::uint32_t flags);
    void (*requestFlush) (const Host* host);
};

//==============================================================================
// Extension: state, with the host's byte streams

constexpr const char* extState = "clap.state";

// read may return fewer bytes than asked for, so a load keeps reading until it gets 0 or -1.
struct InputStream
{
    void* ctx;
    /** Returns the number of bytes read, 0 at the end of the stream, -1 on error. */
    std::int64_t (*read) (const InputStream* stream, void* buffer, std::uint64_t size);
};

// write may take fewer bytes than given, so a save keeps writing the rest until it is done or gets
// -1.
struct OutputStream
{
    void* ctx;
    /** Returns the number of bytes written, -1 on error. */
    std::int64_t (*write) (const OutputStream* stream, const void* buffer, std::uint64_t size);
};

struct PluginState
{
    bool (*save) (const Plugin* plugin, const OutputStream* stream);
    bool (*load) (const Plugin* plugin, const InputStream* stream);
};

struct HostState
{
    // Tells the host that its saved state no longer matches the plug-in's.
    void (*markDirty) (const Host* host);
};

//==============================================================================
// Extensions: latency and tail

constexpr const char* extLatency = "clap.latency";
constexpr const char* extTail = "clap.tail";

struct PluginLatency
{
    // The latency in samples.
    std::uint32_t (*get) (const Plugin* plugin);
};

struct HostLatency
{
    void (*changed) (const Host* host);
};

struct PluginTail
{
    std::uint32_t (*get) (const Plugin* plugin); // 0xFFFFFFFF: infinite
};

struct HostTail
{
    void (*changed) (const Host* host);
};

//==============================================================================
// Extension: GUI

constexpr const char* extGui = "clap.gui";
constexpr const char* windowApiX11 = "x11";

struct Window
{
    const char* api;
    // Which member holds the handle follows api: for x11 it is the window id as an unsigned long,
    // at offset 8 after the api pointer.
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

struct PluginGui
{
    bool (*isApiSupported) (const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi) (const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create) (const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy) (const Plugin* plugin);
    bool (*setScale) (const Plugin* plugin, double scale);
    bool (*getSize) (const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize) (const Plugin* plugin);
    bool (*getResizeHints) (const Plugin* plugin, GuiResizeHints* hints);
    // Both in and out: the plug-in overwrites width and height with the nearest size it accepts.
    bool (*adjustSize) (const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize) (const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    // setParent embeds the editor in a host window; setTransient keeps a floating window above the
    // given one.
    bool (*setParent) (const Plugin* plugin, const Window* window);
    bool (*setTransient) (const Plugin* plugin, const Window* window);
    void (*suggestTitle) (const Plugin* plugin, const char* title);
    bool (*show) (const Plugin* plugin);
    bool (*hide) (const Plugin* plugin);
};

struct HostGui
{
    void (*resizeHintsChanged) (const Host* host);
    bool (*requestResize) (const Host* host, std::uint32_t width, std::uint32_t height);
    bool (*requestShow) (const Host* host);
    bool (*requestHide) (const Host* host);
    void (*closed) (const Host* host, bool wasDestroyed);
};

//==============================================================================
// Extensions: the host's run loop (timers and file descriptors) and thread identity

constexpr const char* extTimerSupport = "clap.timer-support";
constexpr const char* extPosixFdSupport = "clap.posix-fd-support";
constexpr const char* extThreadCheck = "clap.thread-check";

struct PluginTimerSupport
{
    void (*onTimer) (const Plugin* plugin, ClapId timerId);
};

struct HostTimerSupport
{
    // Writes the new timer's id through timerId; onTimer later receives that id.
    bool (*registerTimer) (const Host* host, std::uint32_t periodMs, ClapId* timerId);
    bool (*unregisterTimer) (const Host* host, ClapId timerId);
};

// Bits for registerFd, modifyFd and onFd.
enum PosixFdFlags : std::uint32_t
{
    posixFdRead = 1u << 0,
    posixFdWrite = 1u << 1,
    posixFdError = 1u << 2
};

struct PluginPosixFdSupport
{
    void (*onFd) (const Plugin* plugin, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*registerFd) (const Host* host, int fd, std::uint32_t flags);
    bool (*modifyFd) (const Host* host, int fd, std::uint32_t flags);
    bool (*unregisterFd) (const Host* host, int fd);
};

struct HostThreadCheck
{
    // Let the plug-in ask which thread is calling it.
    bool (*isMainThread) (const Host* host);
    bool (*isAudioThread) (const Host* host);
};

//==============================================================================
// Layout checks against the published ABI (LP64).

static_assert (sizeof (void*) == 8, "these declarations describe the 64-bit ABI");

static_assert (sizeof (Version) == 12);
// Version's 12 bytes are padded to 16, so the first function pointer is 8-aligned.
static_assert (sizeof (PluginEntry) == 40 && offsetof (PluginEntry, init) == 16
               && offsetof (PluginEntry, deinit) == 24 && offsetof (PluginEntry, getFactory) == 32);
static_assert (sizeof (PluginDescriptor) == 88 && offsetof (PluginDescriptor, id) == 16
               && offsetof (PluginDescriptor, description) == 72 && offsetof (PluginDescriptor, features) == 80);
static_assert (sizeof (PluginFactory) == 24);
// Padding puts hostData at 16, four strings run to 56, then four function pointers end at 88.
static_assert (sizeof (Host) == 88 && offsetof (Host, hostData) == 16 && offsetof (Host, getExtension) == 56
               && offsetof (Host, requestCallback) == 80);
// Twelve 8-byte members: 96 bytes.
static_assert (sizeof (Plugin) == 96 && offsetof (Plugin, init) == 16 && offsetof (Plugin, process) == 72
               && offsetof (Plugin, onMainThread) == 88);

static_assert (sizeof (EventHeader) == 16 && offsetof (EventHeader, time) == 4 && offsetof (EventHeader, spaceId) == 8
               && offsetof (EventHeader, type) == 10 && offsetof (EventHeader, flags) == 12);
// key ends at 26; velocity is pushed to 32 for 8-byte alignment, which leaves 6 padding bytes.
static_assert (sizeof (EventNote) == 40 && offsetof (EventNote, noteId) == 16 && offsetof (EventNote, portIndex) == 20
               && offsetof (EventNote, channel) == 22 && offsetof (EventNote, key) == 24
               && offsetof (EventNote, velocity) == 32);
static_assert (sizeof (EventNoteExpression) == 40 && offsetof (EventNoteExpression, key) == 28
               && offsetof (EventNoteExpression, value) == 32);
// Four padding bytes after paramId put cookie at 24.
static_assert (sizeof (EventParamValue) == 56 && offsetof (EventParamValue, paramId) == 16
               && offsetof (EventParamValue, cookie) == 24 && offsetof (EventParamValue, noteId) == 32
               && offsetof (EventParamValue, portIndex) == 36 && offsetof (EventParamValue, key) == 40
               && offsetof (EventParamValue, value) == 48);
static_assert (sizeof (EventParamMod) == 56 && offsetof (EventParamMod, amount) == 48);
static_assert (sizeof (EventParamGesture) == 20 && offsetof (EventParamGesture, paramId) == 16);
// Four padding bytes follow flags; from 24, nine 8-byte fields run to 96, and barNumber and the
// two 16-bit signature parts fill 96 to 104 exactly.
static_assert (sizeof (EventTransport) == 104 && offsetof (EventTransport, flags) == 16
               && offsetof (EventTransport, songPosBeats) == 24 && offsetof (EventTransport, songPosSeconds) == 32
               && offsetof (EventTransport, tempo) == 40 && offsetof (EventTransport, tempoInc) == 48
               && offsetof (EventTransport, loopStartBeats) == 56 && offsetof (EventTransport, loopEndSeconds) == 80
               && offsetof (EventTransport, barStart) == 88 && offsetof (EventTransport, barNumber) == 96
               && offsetof (EventTransport, timeSigNumerator) == 100
               && offsetof (EventTransport, timeSigDenominator) == 102);
static_assert (sizeof (EventMidi) == 24 && offsetof (EventMidi, portIndex) == 16 && offsetof (EventMidi, data) == 18);
static_assert (sizeof (EventMidiSysex) == 40 && offsetof (EventMidiSysex, buffer) == 24
               && offsetof (EventMidiSysex, size) == 32);
static_assert (sizeof (EventMidi2) == 36 && offsetof (EventMidi2, data) == 20);
static_assert (sizeof (InputEvents) == 24 && sizeof (OutputEvents) == 16);

static_assert (sizeof (AudioBuffer) == 32 && offsetof (AudioBuffer, channelCount) == 16
               && offsetof (AudioBuffer, latency) == 20 && offsetof (AudioBuffer, constantMask) == 24);
// framesCount at 8 is padded to 16 so the transport pointer is 8-aligned.
static_assert (sizeof (Process) == 64 && offsetof (Process, framesCount) == 8 && offsetof (Process, transport) == 16
               && offsetof (Process, audioInputs) == 24 && offsetof (Process, audioOutputs) == 32
               && offsetof (Process, audioInputsCount) == 40 && offsetof (Process, audioOutputsCount) == 44
               && offsetof (Process, inEvents) == 48 && offsetof (Process, outEvents) == 56);

// 4 + 256 puts flags at 260; channelCount ends at 268, padded to 272 for portType; inPlacePair
// ends at 284, padded to 288.
static_assert (sizeof (AudioPortInfo) == 288 && offsetof (AudioPortInfo, name) == 4
               && offsetof (AudioPortInfo, flags) == 260 && offsetof (AudioPortInfo, channelCount) == 264
               && offsetof (AudioPortInfo, portType) == 272 && offsetof (AudioPortInfo, inPlacePair) == 280);
static_assert (sizeof (PluginAudioPorts) == 16 && sizeof (HostAudioPorts) == 16);
static_assert (sizeof (NotePortInfo) == 268 && offsetof (NotePortInfo, preferredDialect) == 8
               && offsetof (NotePortInfo, name) == 12);
static_assert (sizeof (PluginNotePorts) == 16 && sizeof (HostNotePorts) == 16);
// Id, flags and cookie bring the name to 16; 256 bytes bring module to 272; 1024 more bring the
// doubles to 1296, and three of them end at 1320.
static_assert (sizeof (ParamInfo) == 1320 && offsetof (ParamInfo, flags) == 4 && offsetof (ParamInfo, cookie) == 8
               && offsetof (ParamInfo, name) == 16 && offsetof (ParamInfo, module) == 272
               && offsetof (ParamInfo, minValue) == 1296 && offsetof (ParamInfo, maxValue) == 1304
               && offsetof (ParamInfo, defaultValue) == 1312);
static_assert (sizeof (PluginParams) == 48 && offsetof (PluginParams, flush) == 40 && sizeof (HostParams) == 24);
static_assert (sizeof (InputStream) == 16 && sizeof (OutputStream) == 16);
static_assert (sizeof (PluginState) == 16 && sizeof (HostState) == 8);
static_assert (sizeof (PluginLatency) == 8 && sizeof (HostLatency) == 8);
static_assert (sizeof (PluginTail) == 8 && sizeof (HostTail) == 8);
static_assert (sizeof (Window) == 16 && offsetof (Window, x11) == 8);
// Three bools at 0, 1 and 2 and one padding byte, then the two 32-bit ratio parts: 12 bytes.
static_assert (sizeof (GuiResizeHints) == 12 && offsetof (GuiResizeHints, preserveAspectRatio) == 2
               && offsetof (GuiResizeHints, aspectRatioWidth) == 4 && offsetof (GuiResizeHints, aspectRatioHeight) == 8);
// Fifteen function pointers: 120 bytes.
static_assert (sizeof (PluginGui) == 120 && offsetof (PluginGui, setParent) == 80 && offsetof (PluginGui, hide) == 112);
static_assert (sizeof (HostGui) == 40);
static_assert (sizeof (PluginTimerSupport) == 8 && sizeof (HostTimerSupport) == 16);
static_assert (sizeof (PluginPosixFdSupport) == 8 && sizeof (HostPosixFdSupport) == 24);
static_assert (sizeof (HostThreadCheck) == 16);
} // namespace vantrel::clap
