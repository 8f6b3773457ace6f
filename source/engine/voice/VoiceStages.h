#pragma once

#include "engine/effects/DriveFeedback.h"
#include "engine/effects/DriveShaper.h"
#include "engine/effects/ModFx.h"
#include "engine/effects/MultibandDrive.h"
#include "engine/effects/PostEq.h"
#include "engine/filters/VoiceFilter.h"

// The shaping and effect stages as the voice's render loop drives them. Each stage class offers
// the interface below (prepare on the message thread, the rest allocation-free on the audio
// thread); the oversampled ones are plain data, so the voice can copy one channel's state into the
// other when its chain turns from mono to stereo.
//
//  VoiceFilterStage (4x rate): prepare (double rate), clear(), setModel (int) (5 ms crossfade, queued
//    while one runs), setModelImmediately (int), getModel(), setCutoff (float hz), setResonance (float),
//    setPhaseMix (float), setPhaseNotch (float), setPhaseStereoOffset (float octaves), process (float),
//    static processPair (a, b, float& xa, float& xb), PairRun (a, b) (both channels in vector lanes
//    for a run of steps).
//  DriveShaperStage (4x rate): prepare (double), clear(), setMode (int) (crossfade, queued),
//    setModeImmediately (int), getMode(), setDriveDb (float), process (float),
//    static processLanes<2> (shapers, io), PairRun (a, b).
//  MultibandDriveStage (4x rate): prepare (double), reset(), setParameters (bool enabled, float mix,
//    float lowHz, float highHz, float lowDb, float midDb, float highDb, int lowMode, int midMode,
//    int highMode) per host sample, process (float), processFour (float*) (four steps at once),
//    static processFourPair (a, b, float*, float*).
//  DriveFeedbackStage (4x rate): prepare (double), reset(), setAmount (float 0..1), setTone (float hz),
//    tap(), update (float chainOutput), PairRun (a, b).
//  ModFxStage (host rate): prepare (double rate, bool rightChannel), reset(), setParameters (bool enabled,
//    int mode, float rateHz, float depth, float feedback, float mix) per host sample, process (float),
//    static processPair (left, right, float& xl, float& xr), tailLevel().
//  PostEqStage (host rate): prepare (double), clear(), setParameters (bool enabled, float tiltDb,
//    float notchHz, float notchDepth) per host sample, process (float),
//    static processPair (left, right, float& xl, float& xr).
namespace vantrel::dsp
{
using VoiceFilterStage = VoiceFilter;
using DriveShaperStage = DriveShaper;
using MultibandDriveStage = MultibandDrive;
using DriveFeedbackStage = DriveFeedback;
using ModFxStage = ModFx;
using PostEqStage = PostEq;
} // namespace vantrel::dsp
