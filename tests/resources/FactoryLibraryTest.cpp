// The factory sound library: every preset of the embedded manifest is played through the processor
// and listened to, the manifest's texts are checked, and the library is compared with itself.

#include "PresetRender.h"

#include "processor/EmbeddedResources.h"
#include "processor/PresetManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <atomic>
#include <map>
#include <thread>

using namespace preset_render;

namespace
{
struct LibraryEntry
{
    std::string category;
    std::string file;
};

void PrintTo (const LibraryEntry& e, std::ostream* os) { *os << e.category << "/" << e.file; }

/** Every entry of the embedded manifest with its category (parsed with juce_core only, so it can
    run while the test cases are registered). */
std::vector<LibraryEntry> libraryEntries()
{
    std::vector<LibraryEntry> list;
    for (const auto& category : vantrel::loadPresetManifest().categories)
        for (const auto& preset : category.presets)
            list.push_back ({ category.id.toStdString(), preset.xml.toStdString() });
    return list;
}

std::string testNameOf (const LibraryEntry& e)
{
    auto name = e.file.substr (0, e.file.find ('.'));
    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return name;
}

/** A logger that keeps every line, installed for the lifetime of the object. */
struct CapturingLogger : juce::Logger
{
    CapturingLogger() { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

double loudnessOf (const Render& r) { return integratedLoudness (r.left, r.right, 0, r.left.size()); }

/** Level of the difference of two renders relative to the first (dB): what a macro adds or takes
    away, pitch and phase movement included. */
double residualDb (const Render& a, const Render& b)
{
    const size_t n = std::min (a.left.size(), b.left.size());
    double diff = 0.0, ref = 1.0e-30;
    for (size_t i = 0; i < n; ++i)
    {
        const double dl = (double) a.left[i] - b.left[i], dr = (double) a.right[i] - b.right[i];
        diff += dl * dl + dr * dr;
        ref += (double) a.left[i] * a.left[i] + (double) a.right[i] * a.right[i];
    }
    return 10.0 * std::log10 (std::max (diff, 1.0e-30) / ref);
}

/** Runs job(i) for i in 0..count-1 on a few threads. Each job renders with its own processor, so
    the library-wide checks take a fraction of the time on a machine with several cores. */
template <typename Job>
void forEachInParallel (size_t count, Job&& job)
{
    const size_t threads = std::max<size_t> (1, std::min<size_t> (4, std::thread::hardware_concurrency()));
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back ([&]
                           {
                               for (size_t i = next++; i < count; i = next++)
                                   job (i);
                           });
    for (auto& thread : pool)
        thread.join();
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

bool oneOf (const std::string& category, std::initializer_list<const char*> categories)
{
    return std::any_of (categories.begin(), categories.end(), [&] (const char* c) { return category == c; });
}

/** True when one of the preset's matrix rows takes LFO 1 to the amp or the output level: a
    tremolo or pulse that moves the level on purpose. */
bool pulsesItsLevel (const std::string& file)
{
    constexpr float lfoSource = 5.0f, ampDestination = 3.0f, outputDestination = 19.0f;
    for (int row = 1; row <= 8; ++row)
        if (presetValue (file, "mod" + juce::String (row) + "Source", 0.0f) == lfoSource)
            for (int k = 1; k <= 8; ++k)
            {
                const float destination = presetValue (file, "mod" + juce::String (row) + "Target" + juce::String (k) + "Dest", 0.0f);
                if (destination == ampDestination || destination == outputDestination)
                    return true;
            }
    return false;
}

/** What the library checks measure of one render. */
struct Measures
{
    bool finite = false;
    double lufs = -200.0, peakDb = -200.0, centroidHz = 0.0, tailPeakDb = -200.0;
    double dc = 0.0, monoLossDb = 0.0;
    LowEnd below150, below80;
    std::vector<double> chordNotesDb, heldLevelsDb;
};

Measures measure (const Render& r, const Stimulus& stimulus, double attackSeconds)
{
    Measures m;
    m.finite = allFinite (r.left) && allFinite (r.right);
    const size_t end = r.left.size(), sounding = toSamples (stimulus.lastNoteOff());
    m.lufs = integratedLoudness (r.left, r.right, 0, end);
    m.peakDb = juce::Decibels::gainToDecibels (std::max (peakAbs (r.left, 0, end), peakAbs (r.right, 0, end)), -200.0f);
    m.tailPeakDb = juce::Decibels::gainToDecibels (std::max (peakAbs (r.left, end - toSamples (0.05), end),
                                                             peakAbs (r.right, end - toSamples (0.05), end)), -200.0f);
    m.dc = std::max (std::abs (mean (r.left, 0, sounding)), std::abs (mean (r.right, 0, sounding)));
    m.centroidHz = spectralCentroid (r, 0, sounding);
    m.monoLossDb = monoSumLossDb (r, 0, end);
    m.below150 = lowEnd (r, 150.0, 0, end);
    m.below80 = lowEnd (r, 80.0, 0, end);
    if (! stimulus.chord.empty())
        m.chordNotesDb = chordNoteLevelsDb (r, stimulus.chord, 0, sounding);
    // The held stretch once the attack is over: the first 100 ms window, then the rest.
    const double from = stimulus.holdStart + attackSeconds;
    if (stimulus.holdEnd - from >= 1.0)
        m.heldLevelsDb = windowLevelsDb (r, toSamples (from), toSamples (std::min (stimulus.holdEnd, from + 2.1)), 0.1);
    return m;
}

/** How far the high end of the mono sum (its fourth difference, which rises 24 dB an octave and
    so leaves a pad's body far below a click) jumps in one 5 ms frame over the frames 20 ms either
    side, at most (dB). A smooth motion of the sound moves it little; a tick stands out. */
double tickProminenceDb (const Render& r, size_t start, size_t end)
{
    const size_t frame = toSamples (0.005), apart = 4;
    std::vector<double> levels;
    for (size_t s = std::max<size_t> (start, 4); s + frame <= end; s += frame)
    {
        double sum = 1.0e-30;
        for (size_t i = s; i < s + frame; ++i)
        {
            auto mono = [&r] (size_t k) { return 0.5 * ((double) r.left[k] + r.right[k]); };
            const double d = mono (i) - 4.0 * mono (i - 1) + 6.0 * mono (i - 2) - 4.0 * mono (i - 3) + mono (i - 4);
            sum += d * d;
        }
        levels.push_back (10.0 * std::log10 (sum));
    }
    double most = -200.0;
    for (size_t i = apart; i + apart < levels.size(); ++i)
        most = std::max (most, levels[i] - 0.5 * (levels[i - apart] + levels[i + apart]));
    return most;
}

constexpr int soft = 38, medium = 100, hard = 127;

/** The categories of instruments played by hand, whose sound must answer the velocity. */
bool answersTheHand (const std::string& category)
{
    return oneOf (category, { "bass", "lead", "keys", "plucks", "bells", "brass_winds", "strings", "percussion" });
}

/** Chords a player reaches for besides the stimulus's own, played with the category's own strikes:
    close and open, with and without an octave doubling, of four and five notes, from C2 to C5.
    Fifths, sevenths and doubled octaves put harmonics of different notes together, so their peaks
    can add up; open voicings put more low notes under one envelope. The four-note chords whose
    notes all sound in a five-note one here (C3 E3 G3 C4, C2 G2 E3 B3) are left to it: struck with
    one more note, the same attacks peak higher as a rule. */
struct Voicing
{
    const char* name;
    std::vector<int> notes;
};
const Voicing voicings[] = {
    { "close C3 E3 G3 B3", { 48, 52, 55, 59 } },
    { "close C4 E4 G4 B4 D5", { 60, 64, 67, 71, 74 } },
    { "close G2 C3 E3 G3 C4", { 43, 48, 52, 55, 60 } },
    { "open C2 G2 E3 C4", { 36, 43, 52, 60 } },
    { "open C2 G2 E3 B3 D4", { 36, 43, 52, 59, 62 } },
    { "open C2 C3 G3 E4 C5", { 36, 48, 55, 64, 72 } },
};
constexpr size_t voicingCount = std::size (voicings);

/** Where velocity must brighten a single held note: C2, C3 and C4. */
constexpr std::array<int, 3> brightnessNotes { 36, 48, 60 };

/** One preset of the library with what its renders at the three velocities measured. */
struct Row
{
    LibraryEntry entry;
    juce::String description;
    bool monophonic = false, unison = false, sustains = false;
    /** Its level moves on purpose while a note is held: a riser, a swell, a tremolo. */
    bool moves = false;
    Measures at[3]; // soft, medium, hard
    /** For a unison preset whose level moves: the held levels at medium velocity with one voice
        a note, which carry the intended motion without what the copies add. */
    std::vector<double> oneVoiceHeldLevelsDb;
    /** For a chordal preset: the peak of each voicing at hard velocity (dB). */
    std::array<double, voicingCount> voicingPeakDb;
    /** The loudest of the voicings (an index into voicings). */
    size_t worstVoicing() const
    {
        return (size_t) (std::max_element (voicingPeakDb.begin(), voicingPeakDb.end()) - voicingPeakDb.begin());
    }
    /** For a played preset: the spectral centroid from 20 to 500 ms of one held note at each of
        the brightness notes, struck soft and hard (Hz). */
    std::array<std::array<double, 2>, brightnessNotes.size()> heldNoteCentroidHz {};
    const Measures& atMedium() const { return at[1]; }
};

/** Every preset of the library rendered once at each of three velocities with its category's
    stimulus and the limiter off, and measured. */
std::vector<Row> renderLibrary()
{
    std::vector<Row> table;
    for (const auto& category : vantrel::loadPresetManifest().categories)
        for (const auto& preset : category.presets)
        {
            Row row;
            row.voicingPeakDb.fill (-200.0);
            row.entry = { category.id.toStdString(), preset.xml.toStdString() };
            row.description = preset.description;
            const auto& file = row.entry.file;
            row.monophonic = presetValue (file, "polyphony", 3.0f) == 0.0f;
            row.unison = presetValue (file, "unisonCount", 0.0f) > 0.0f;
            row.sustains = presetValue (file, "ampSustain", 1.0f) >= 0.8f;
            row.moves = pulsesItsLevel (file) || oneOf (row.entry.category, { "fx", "sfx" });
            table.push_back (row);
        }

    // Jobs 0-2 of a row render it at the three velocities, job 3 with one voice a note, the next
    // jobs each voicing at hard velocity, the last a held note at each brightness note, soft and hard.
    constexpr size_t firstVoicing = 4, firstHeldNote = firstVoicing + voicingCount;
    constexpr size_t jobsPerRow = firstHeldNote + 2 * brightnessNotes.size();
    forEachInParallel (table.size() * jobsPerRow, [&] (size_t job)
                       {
                           auto& row = table[job / jobsPerRow];
                           const size_t kind = job % jobsPerRow;
                           const auto& file = row.entry.file;
                           if (kind == 3 && ! (row.unison && row.moves))
                               return;
                           if (kind >= firstVoicing && kind < firstHeldNote)
                           {
                               const auto stimulus = stimulusForCategory (row.entry.category);
                               if (! stimulus.chord.empty())
                               {
                                   // The peak comes while the keys are held: a short tail is enough.
                                   const auto& voicing = voicings[kind - firstVoicing].notes;
                                   const auto r = renderPreset (file, atVelocity (withChord (stimulus, voicing), hard), { 0, 0, 0, 0 }, 0.3);
                                   row.voicingPeakDb[kind - firstVoicing] = juce::Decibels::gainToDecibels (
                                       std::max (peakAbs (r.left, 0, r.left.size()), peakAbs (r.right, 0, r.right.size())), -200.0f);
                               }
                               return;
                           }
                           if (kind >= firstHeldNote)
                           {
                               if (! answersTheHand (row.entry.category))
                                   return;
                               const size_t pitch = (kind - firstHeldNote) / 2, struck = (kind - firstHeldNote) % 2;
                               const Stimulus held { { { 0.0, 0.5, brightnessNotes[pitch], struck == 0 ? soft : hard } }, 0.0 };
                               const auto r = renderPreset (file, held, { 0, 0, 0, 0 }, 0.0);
                               row.heldNoteCentroidHz[pitch][struck] = spectralCentroid (r, toSamples (0.02), toSamples (0.5));
                               return;
                           }
                           const int velocity = std::array<int, 4> { soft, medium, hard, medium }[kind];
                           const auto stimulus = atVelocity (stimulusForCategory (row.entry.category), velocity);
                           const double attack = presetValue (file, "ampAttack", 0.0f);
                           const Overrides oneVoice { { "unisonCount", 0.0f } }; // its first choice, "1"
                           const auto r = renderPreset (file, stimulus, { 0, 0, 0, 0 }, -1.0, kind < 3 ? Overrides {} : oneVoice);
                           if (kind < 3)
                               row.at[kind] = measure (r, stimulus, attack);
                           else
                               row.oneVoiceHeldLevelsDb = measure (r, stimulus, attack).heldLevelsDb;
                       });
    return table;
}

/** The notes a preset's held note must stay under full scale at: the low and the high end of
    what its category plays one note at a time, C2 and C4; chordal sounds from C3, as their lower
    notes sound in the chords the voicing check strikes (down to C2). */
std::array<int, 2> heldPeakNotes (const std::string& category)
{
    if (oneOf (category, { "pad", "strings", "vox", "brass_winds", "keys", "bells", "plucks" }))
        return { 48, 60 };
    return { 36, 60 };
}
constexpr size_t heldPeakNoteCount = 2;
constexpr double slowestTempoBpm = 80.0; // the slowest tempo the library's sounds are made for
constexpr double barSeconds = 4.0 * 60.0 / slowestTempoBpm;

/** How long a musician holds one note of the preset (seconds): a riser or swell builds over four
    bars, a pad, string, choir or brass chord is held for two, a played note of a bass, lead, keys,
    pluck or bell for a whole bar, a drum hit for a beat. Never shorter than the slowest of the
    preset's envelopes takes to reach its sustain, and a second more, so the level a note settles
    to is heard too. */
double heldSecondsFor (const std::string& category, const std::string& file)
{
    double bars = 1.0;
    if (oneOf (category, { "fx", "sfx" }))
        bars = 4.0;
    else if (oneOf (category, { "pad", "strings", "vox", "brass_winds" }))
        bars = 2.0;
    else if (category == "percussion")
        bars = 0.25;
    double settles = 0.0;
    for (const char* envelope : { "amp", "filter", "osc1Dcw", "osc2Dcw" })
        settles = std::max (settles, (double) presetValue (file, juce::String (envelope) + "Attack", 0.0f)
                                         + presetValue (file, juce::String (envelope) + "Decay", 0.0f));
    return std::max (bars * barSeconds, settles + 1.0);
}

//==============================================================================
void playsCleanlyAndDiesAway (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.entry.file);
        const auto& m = row.atMedium();
        ASSERT_TRUE (m.finite) << "NaN or infinity";
        EXPECT_GT (m.lufs, -40.0) << "barely audible";
        EXPECT_LT (m.dc, 0.002) << "DC offset";
        EXPECT_LT (m.tailPeakDb, -90.0) << "still sounds at the end of its category's tail";
    }
}

void peaksStayUnderFullScaleAndLoudnessIsEven (const std::vector<Row>& rows)
{
    std::map<std::string, std::vector<double>> byCategory;
    juce::DynamicObject::Ptr report = new juce::DynamicObject();
    for (const auto& row : rows)
    {
        EXPECT_LE (row.at[2].peakDb, -1.0) << row.entry.file << " at velocity " << hard << " without the limiter";
        const size_t worst = row.worstVoicing();
        EXPECT_LE (row.voicingPeakDb[worst], -1.0)
            << row.entry.file << " playing " << voicings[worst].name << " at velocity " << hard << " without the limiter";
        byCategory[row.entry.category].push_back (row.atMedium().lufs);

        juce::DynamicObject::Ptr figures = new juce::DynamicObject();
        figures->setProperty ("category", juce::String (row.entry.category));
        figures->setProperty ("lufs", row.atMedium().lufs);
        figures->setProperty ("peakDb", row.at[2].peakDb);
        juce::DynamicObject::Ptr voicingPeaks = new juce::DynamicObject();
        for (size_t v = 0; v < voicingCount; ++v)
            if (row.voicingPeakDb[v] > -200.0)
                voicingPeaks->setProperty (voicings[v].name, row.voicingPeakDb[v]);
        figures->setProperty ("voicingPeakDb", juce::var (voicingPeaks.get()));
        figures->setProperty ("softLufs", row.at[0].lufs);
        figures->setProperty ("hardLufs", row.at[2].lufs);
        figures->setProperty ("brightening", row.at[2].centroidHz / row.at[0].centroidHz);
        juce::Array<juce::var> heldBrightening;
        for (const auto& [softly, hardly] : row.heldNoteCentroidHz)
            heldBrightening.add (softly > 0.0 ? hardly / softly : 0.0);
        figures->setProperty ("heldNoteBrightening", heldBrightening);
        figures->setProperty ("monoLossDb", row.atMedium().monoLossDb);
        figures->setProperty ("lowCorrelation", row.atMedium().below150.correlation);
        figures->setProperty ("lowShareDb", row.atMedium().below150.shareDb);
        figures->setProperty ("sideBelow80Db", row.atMedium().below80.sideBelowMidDb);
        juce::Array<juce::var> notes, held;
        for (double d : row.atMedium().chordNotesDb)
            notes.add (d);
        for (double d : row.atMedium().heldLevelsDb)
            held.add (d);
        figures->setProperty ("chordNotesDb", notes);
        figures->setProperty ("heldLevelsDb", held);
        report->setProperty (juce::String (row.entry.file), juce::var (figures.get()));
    }

    // A calibration aid for the sound designer: the measured figures as JSON.
    const auto reportPath = juce::SystemStats::getEnvironmentVariable ("VANTREL_PRESET_REPORT", {});
    if (reportPath.isNotEmpty())
        juce::File (reportPath).replaceWithText (juce::JSON::toString (juce::var (report.get())));

    std::map<std::string, double> medians;
    std::vector<double> categoryMedians;
    for (const auto& [category, levels] : byCategory)
    {
        medians[category] = median (levels);
        if (category != "init")
            categoryMedians.push_back (medians[category]);
    }
    for (const auto& row : rows)
        EXPECT_NEAR (row.atMedium().lufs, medians[row.entry.category], 3.0) << row.entry.file << " against the " << row.entry.category << " median";
    const double libraryMedian = median (categoryMedians);
    for (const auto& [category, m] : medians)
        EXPECT_NEAR (m, libraryMedian, 3.0) << "category " << category;
}

void everyNoteOfAChordSounds (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        if (! oneOf (row.entry.category, { "pad", "strings", "keys", "brass_winds", "bells", "vox", "plucks" }))
            continue;
        SCOPED_TRACE (row.entry.file);
        if (row.monophonic)
        {
            EXPECT_TRUE (row.description.containsIgnoreCase ("mono")) << "plays one note at a time without saying so";
            continue;
        }
        const auto& notes = row.atMedium().chordNotesDb;
        ASSERT_FALSE (notes.empty());
        const double loudest = *std::max_element (notes.begin(), notes.end());
        for (size_t n = 0; n < notes.size(); ++n)
            EXPECT_GT (notes[n], loudest - 12.0) << "chord note " << n + 1 << " is missing or buried";
    }
}

void unisonIsSteadyAndTheLowEndInPhase (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.entry.file);
        const auto& m = row.atMedium();
        if (m.below150.shareDb > -30.0)
        {
            EXPECT_GT (m.below150.correlation, 0.5) << "the channels part below 150 Hz";
        }

        if (! row.unison || ! row.sustains || m.heldLevelsDb.size() < 10)
            continue;
        // How far the first 100 ms stand from the held level, and how far the held level swings.
        auto burstAndSwing = [] (const std::vector<double>& levels)
        {
            const std::vector<double> held (levels.begin() + 1, levels.end());
            const auto [lo, hi] = std::minmax_element (held.begin(), held.end());
            return std::pair { std::abs (levels.front() - median (held)), *hi - *lo };
        };
        const auto [burst, swing] = burstAndSwing (m.heldLevelsDb);
        // A sound whose level moves on purpose (a riser, a swell, a tremolo) is held to the same
        // preset with one voice a note: its copies may add no more burst or swing than that.
        double burstAllowed = 3.0, swingAllowed = 4.0;
        if (row.moves)
        {
            ASSERT_EQ (row.oneVoiceHeldLevelsDb.size(), m.heldLevelsDb.size());
            const auto [oneVoiceBurst, oneVoiceSwing] = burstAndSwing (row.oneVoiceHeldLevelsDb);
            burstAllowed = oneVoiceBurst + 2.0;
            swingAllowed = oneVoiceSwing + 2.0;
        }
        EXPECT_LT (burst, burstAllowed) << "the first 100 ms stand out of the held level";
        EXPECT_LT (swing, swingAllowed) << "the held level swings";
    }
}

void monoSumKeepsTheLevelAndBassesTheirLowEndCentred (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.entry.file);
        const auto& m = row.atMedium();
        EXPECT_GT (m.monoLossDb, -3.0) << "loses level in mono";
        if (row.entry.category == "bass" && m.below80.shareDb > -30.0)
        {
            EXPECT_GT (m.below80.sideBelowMidDb, 20.0) << "the low end below 80 Hz is not mono";
        }
    }
}

void velocityChangesLevelAndBrightness (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        if (! answersTheHand (row.entry.category))
            continue;
        SCOPED_TRACE (row.entry.file);
        const auto& softly = row.at[0];
        const auto& hardly = row.at[2];
        EXPECT_GT (hardly.lufs - softly.lufs, 6.0) << "velocity " << hard << " against " << soft << " in loudness";
        EXPECT_GT (hardly.centroidHz / softly.centroidHz, 1.25)
            << "velocity " << hard << " against " << soft << " in brightness";
        // The same at each pitch on its own, as a note is heard when it is struck.
        for (size_t p = 0; p < brightnessNotes.size(); ++p)
        {
            const auto [softCentroid, hardCentroid] = row.heldNoteCentroidHz[p];
            EXPECT_GT (hardCentroid / softCentroid, 1.25)
                << "velocity " << hard << " against " << soft << " in brightness on a held "
                << juce::MidiMessage::getMidiNoteName (brightnessNotes[p], true, true, 4) << " (" << softCentroid
                << " Hz against " << hardCentroid << " Hz from 20 to 500 ms)";
        }
    }
}

} // namespace

TEST (FactoryLibrary, EveryPresetPlaysMovesAndSoundsAsItSays)
{
    // One render per preset and velocity serves every check, so the library is rendered once.
    const auto rows = renderLibrary();
    const std::pair<const char*, void (*) (const std::vector<Row>&)> checks[] = {
        { "plays cleanly", playsCleanlyAndDiesAway },
        { "peak and loudness", peaksStayUnderFullScaleAndLoudnessIsEven },
        { "chord notes", everyNoteOfAChordSounds },
        { "unison and low end", unisonIsSteadyAndTheLowEndInPhase },
        { "mono sum", monoSumKeepsTheLevelAndBassesTheirLowEndCentred },
        { "velocity", velocityChangesLevelAndBrightness },
    };
    for (const auto& [name, check] : checks)
    {
        SCOPED_TRACE (name);
        check (rows);
    }
}

TEST (FactoryLibrary, HeldNotesStayUnderFullScaleAsLongAsTheyAreHeld)
{
    // The phrases of the other checks lift their keys before a riser or a swell has built up.
    // Each preset holds each note, hard, as long as its category holds one, limiter off.
    std::vector<std::pair<LibraryEntry, std::array<double, heldPeakNoteCount>>> peaks;
    for (const auto& category : vantrel::loadPresetManifest().categories)
        for (const auto& preset : category.presets)
            peaks.push_back ({ { category.id.toStdString(), preset.xml.toStdString() }, {} });
    forEachInParallel (peaks.size() * heldPeakNoteCount, [&] (size_t job)
                       {
                           auto& [entry, peak] = peaks[job / heldPeakNoteCount];
                           const auto note = heldPeakNotes (entry.category)[job % heldPeakNoteCount];
                           const Stimulus held { { { 0.0, heldSecondsFor (entry.category, entry.file), note, hard } }, 0.0 };
                           // The level may still rise in the first moments of the release.
                           const auto r = renderPreset (entry.file, held, { 0, 0, 0, 0 }, 0.3);
                           peak[job % heldPeakNoteCount] = juce::Decibels::gainToDecibels (
                               std::max (peakAbs (r.left, 0, r.left.size()), peakAbs (r.right, 0, r.right.size())), -200.0f);
                       });

    juce::DynamicObject::Ptr report = new juce::DynamicObject();
    for (const auto& [entry, peak] : peaks)
    {
        const auto loudest = (size_t) (std::max_element (peak.begin(), peak.end()) - peak.begin());
        EXPECT_LE (peak[loudest], -1.0) << entry.file << " holding "
                                        << juce::MidiMessage::getMidiNoteName (heldPeakNotes (entry.category)[loudest], true, true, 4) << " for "
                                        << heldSecondsFor (entry.category, entry.file) << " s at velocity " << hard
                                        << " without the limiter";
        report->setProperty (juce::String (entry.file), peak[loudest]);
    }
    // For the trim calibration: each preset's held peak (dB) as JSON.
    const auto reportPath = juce::SystemStats::getEnvironmentVariable ("VANTREL_HELD_PEAK_REPORT", {});
    if (reportPath.isNotEmpty())
        juce::File (reportPath).replaceWithText (juce::JSON::toString (juce::var (report.get())));
}

TEST (FactoryLibrary, DescriptionsAreAudibleInTheSound)
{
    auto hz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    auto window = [] (const Render& r, double from, double to, auto&& measure)
    { return measure (r, toSamples (from), toSamples (to)); };
    auto pitch = [] (double lo, double hi)
    { return [lo, hi] (const Render& r, size_t a, size_t b) { return dominantHz (r, a, b, lo, hi); }; };
    auto centroid = [] (const Render& r, size_t a, size_t b) { return spectralCentroid (r, a, b); };
    auto share = [] (double lo, double hi) // a band's level against the whole sound, dB
    {
        return [lo, hi] (const Render& r, size_t a, size_t b)
        { return bandLevelDb (r, a, b, lo, hi) - bandLevelDb (r, a, b, 20.0, 20000.0); };
    };

    struct Claim
    {
        const char* file;
        const char* claim;
        Stimulus stimulus;
        std::function<bool (const Render&, std::string&)> heard;
    };
    const Stimulus heldC3 { { { 0.0, 2.5, 48 } }, 0.5 };
    const Claim claims[] = {
        { "fx_downlifter.xml", "the pitch drops more than an octave while the filter closes", heldC3,
          [&] (const Render& r, std::string& why)
          {
              const double early = window (r, 0.05, 0.3, pitch (60.0, 4000.0)), late = window (r, 2.0, 2.45, pitch (60.0, 4000.0));
              const double open = window (r, 0.05, 0.3, share (1000.0, 8000.0)), closed = window (r, 2.0, 2.45, share (1000.0, 8000.0));
              why = "pitch " + std::to_string (early) + " -> " + std::to_string (late) + " Hz, 1-8 kHz "
                    + std::to_string (open) + " -> " + std::to_string (closed) + " dB";
              return early > 2.0 * late && open - closed > 15.0;
          } },
        { "fx_riser.xml", "the filter opens and the noise rides on top", heldC3,
          [&] (const Render& r, std::string& why)
          {
              const double dark = window (r, 0.5, 0.9, share (1000.0, 8000.0)), bright = window (r, 2.0, 2.45, share (1000.0, 8000.0));
              const double air = window (r, 2.0, 2.45, share (6000.0, 16000.0));
              why = "1-8 kHz " + std::to_string (dark) + " -> " + std::to_string (bright) + " dB, 6-16 kHz "
                    + std::to_string (air) + " dB";
              return bright - dark > 15.0 && air > -20.0;
          } },
        { "perc_kick_punch.xml", "a sine body that settles at the key", { { { 0.0, 0.1, 36 } }, 0.5 },
          [&] (const Render& r, std::string& why)
          {
              const double body = window (r, 0.12, 0.35, pitch (30.0, 500.0));
              why = "body at " + std::to_string (body) + " Hz for a key of " + std::to_string (hz (36)) + " Hz";
              return std::abs (12.0 * std::log2 (body / hz (36))) < 1.0;
          } },
        { "bells_church.xml", "a hum note below the strike", { { { 0.0, 1.0, 48 } }, 1.0 },
          [&] (const Render& r, std::string& why)
          {
              const double hum = window (r, 0.2, 1.5, share (hz (36) * 0.97, hz (36) * 1.03));
              why = "hum an octave below at " + std::to_string (hum) + " dB";
              return hum > -10.0; // a partial of its own, not a faint difference tone
          } },
        { "lead_portamento.xml", "slides between notes played legato", { { { 0.0, 0.6, 60 }, { 0.5, 1.6, 67 } }, 0.5 },
          [&] (const Render& r, std::string& why)
          {
              // The pitch track in 40 ms steps: the held note, then from the second key on a slide
              // that leaves from the previous note, rises steadily through the notes between and
              // arrives.
              std::vector<double> track;
              for (double t = 0.38; t < 1.5; t += 0.04)
                  track.push_back (69.0 + 12.0 * std::log2 (window (r, t, t + 0.04, pitch (200.0, 450.0)) / 440.0));
              why = "pitch track (semitones):";
              for (double n : track)
                  why += " " + std::to_string (n).substr (0, 5);
              const size_t keyChange = 3; // the first step after the second key, at 0.5 s
              bool steady = true, between = false;
              for (size_t i = keyChange; i < track.size(); ++i)
              {
                  steady = steady && track[i] > track[i - 1] - 0.3;
                  between = between || (track[i] > 62.0 && track[i] < 65.0);
              }
              return std::abs (track[keyChange - 1] - 60.0) < 0.3 && track[keyChange] < 62.0 && steady && between
                     && std::abs (track.back() - 67.0) < 0.3;
          } },
        { "keys_electric_piano.xml", "a bark on hard hits", { { { 0.0, 0.5, 60, 38 }, { 1.2, 1.7, 60, 127 } }, 1.0 },
          [&] (const Render& r, std::string& why)
          {
              // The upper harmonics' share of the attack, struck softly and then hard.
              const double softHit = window (r, 0.0, 0.15, share (1500.0, 8000.0)), hardHit = window (r, 1.2, 1.35, share (1500.0, 8000.0));
              why = "1.5-8 kHz in the attack " + std::to_string (softHit) + " dB at velocity 38, " + std::to_string (hardHit) + " dB at 127";
              return hardHit - softHit > 10.0;
          } },
        { "pad_motion.xml", "a soft pulsing, without a tick where the LFO turns", heldC3,
          [&] (const Render& r, std::string& why)
          {
              const double tick = tickProminenceDb (r, toSamples (0.8), toSamples (2.4));
              why = "the high end's strongest 5 ms jumps " + std::to_string (tick) + " dB above its surroundings";
              return tick < 10.0; // a square LFO's edges stand 15 dB out, the held pad's own grain 6-7 dB
          } },
        { "bass_growl.xml", "a roar with its pitch kept, chewed by the LFO in the mids", { { { 0.0, 2.0, 36 } }, 0.5 },
          [&] (const Render& r, std::string& why)
          {
              // The strongest low peak is one of the note's harmonics, the sound's weight stays in
              // the low mids instead of turning into bright noise, and the brightness moves a lot
              // with the LFO.
              const double tone = window (r, 0.3, 1.9, pitch (40.0, 400.0));
              const bool harmonic = std::abs (tone / hz (36) - std::round (tone / hz (36))) < 0.05;
              std::vector<double> brightness;
              for (double t = 0.3; t < 1.9; t += 0.05)
                  brightness.push_back (window (r, t, t + 0.05, centroid));
              const auto [lo, hi] = std::minmax_element (brightness.begin(), brightness.end());
              why = "strongest low peak " + std::to_string (tone) + " Hz, centroid " + std::to_string (*lo) + " .. "
                    + std::to_string (*hi) + " Hz";
              return harmonic && *lo < 1000.0 && *hi > 3.0 * *lo;
          } },
    };

    for (const auto& c : claims)
    {
        const auto r = renderPreset (c.file, c.stimulus);
        ASSERT_TRUE (r.loaded) << c.file;
        std::string why;
        EXPECT_TRUE (c.heard (r, why)) << c.file << " should be heard as: " << c.claim << " (" << why << ")";
    }
}

// A listening aid, not a check: resources/tools/listening_report.sh runs it to draw a spectrogram of
// every flagship and of the presets it names (VANTREL_LISTENING_PRESETS, comma separated) as each
// plays its category's stimulus, into VANTREL_LISTENING_DIR.
TEST (FactoryLibrary, DISABLED_ListeningReport)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("VANTREL_LISTENING_DIR", "/tmp/vantrel-listening"));
    const auto named = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("VANTREL_LISTENING_PRESETS", {}), ",", {});
    std::vector<LibraryEntry> chosen;
    for (const auto& category : vantrel::loadPresetManifest().categories)
        for (const auto& preset : category.presets)
            if (preset.flagship || named.contains (preset.xml))
                chosen.push_back ({ category.id.toStdString(), preset.xml.toStdString() });

    forEachInParallel (chosen.size(), [&] (size_t i)
                       {
                           const auto& e = chosen[i];
                           const auto r = renderPreset (e.file, stimulusForCategory (e.category));
                           const auto name = juce::String (e.file).upToLastOccurrenceOf (".", false, false) + ".png";
                           EXPECT_TRUE (writeSpectrogramPng (r, folder.getChildFile (name))) << e.file;
                       });
    std::cout << "wrote " << chosen.size() << " spectrograms to " << folder.getFullPathName() << std::endl;
}

TEST (FactoryLibrary, EveryProgramNameIsUnique)
{
    VantrelAudioProcessor processor;
    std::map<juce::String, int> seen;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i).toLowerCase().trim();
        EXPECT_EQ (seen.count (name), 0u) << "\"" << name << "\" is programs " << seen[name] << " and " << i;
        seen[name] = i;
    }
}

//==============================================================================
class FactoryPreset : public ::testing::TestWithParam<LibraryEntry>
{
};

TEST_P (FactoryPreset, EveryMacroChangesTheSound)
{
    const auto& entry = GetParam();
    if (entry.file == "init_clean.xml")
        GTEST_SKIP() << "the init preset keeps the default macro targets";

    const auto stimulus = stimulusForCategory (entry.category);
    const auto base = renderPreset (entry.file, stimulus, { 0, 0, 0, 0 }, 0.5);
    ASSERT_TRUE (base.loaded);
    const auto baseSpectrum = thirdOctaveProfile (base);
    const auto baseEnvelope = envelopeProfile (base);
    const double baseLoudness = loudnessOf (base);

    for (int m = 0; m < 4; ++m)
    {
        std::array<float, 4> macros { 0, 0, 0, 0 };
        macros[(size_t) m] = 1.0f;
        const auto moved = renderPreset (entry.file, stimulus, macros, 0.5);
        const double spectral = rmsDifference (baseSpectrum, thirdOctaveProfile (moved));
        const double envelope = rmsDifference (baseEnvelope, envelopeProfile (moved));
        const double level = std::abs (loudnessOf (moved) - baseLoudness);
        const double residual = residualDb (base, moved);
        EXPECT_TRUE (std::max ({ spectral, envelope, level }) >= 1.0 || residual >= -20.0)
            << entry.file << " macro " << (m + 1) << " barely changes the sound (spectrum " << spectral
            << " dB, envelope " << envelope << " dB, loudness " << level << " LU, residual " << residual << " dB)";
    }
}

INSTANTIATE_TEST_SUITE_P (Library, FactoryPreset, ::testing::ValuesIn (libraryEntries()),
                          [] (const ::testing::TestParamInfo<LibraryEntry>& info) { return testNameOf (info.param); });

//==============================================================================
TEST (FactoryLibrary, ManifestListsEveryPresetWithItsTextsAndNoLogLine)
{
    CapturingLogger log;
    const auto manifest = vantrel::loadPresetManifest();
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    ASSERT_EQ (manifest.categories.size(), 13u);
    EXPECT_EQ (vantrel::countManifestPresets (manifest), 100);

    int flagships = 0;
    for (const auto& category : manifest.categories)
    {
        EXPECT_EQ ((int) category.presets.size(), category.displayCount) << category.id;
        for (const auto& p : category.presets)
        {
            EXPECT_TRUE (p.available) << p.xml;
            EXPECT_FALSE (p.displayName.isEmpty()) << p.xml;
            EXPECT_GT (p.description.length(), 40) << p.xml;
            EXPECT_EQ (p.tryThis.size(), 2u) << p.xml;
            EXPECT_GE (p.tags.size(), 2u) << p.xml;
            EXPECT_EQ (p.signature.size(), p.xml == "init_clean.xml" ? 0u : 6u) << p.xml;
            EXPECT_TRUE (p.previewSrc.isEmpty()) << p.xml;
            flagships += p.flagship ? 1 : 0;
        }
    }
    EXPECT_EQ (flagships, 9);

    // The raw text: every preset element states its four attributes and has no tags element.
    int size = 0;
    const char* data = vantrel::findEmbeddedResource ("manifest_xml", size);
    ASSERT_NE (data, nullptr);
    auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (xml, nullptr);
    for (auto* category : xml->getChildWithTagNameIterator ("category"))
        for (auto* preset : category->getChildWithTagNameIterator ("preset"))
        {
            for (auto* attribute : { "xml", "displayName", "flagship", "tags" })
                EXPECT_TRUE (preset->hasAttribute (attribute)) << preset->getStringAttribute ("xml") << " lacks " << attribute;
            EXPECT_EQ (preset->getChildByName ("tags"), nullptr) << preset->getStringAttribute ("xml");
            EXPECT_EQ (preset->getChildByName ("preview"), nullptr) << preset->getStringAttribute ("xml");
        }
}

TEST (FactoryLibrary, EveryPresetFileStatesEveryParameterButTheMacroValues)
{
    VantrelAudioProcessor processor;
    for (const auto& entry : libraryEntries())
    {
        SCOPED_TRACE (entry.file);
        auto xml = vantrel::loadFactoryPresetXml (entry.file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PARAMS"));
        EXPECT_FALSE (xml->hasAttribute ("vantrelStateVersion"));
        EXPECT_EQ (xml->getChildByName ("PATTERN"), nullptr);

        std::map<juce::String, juce::String> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");

        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
            const bool macroValue = id.startsWith ("macro") && id.endsWith ("Value");
            EXPECT_EQ (values.count (id), macroValue ? 0u : 1u) << id;
            // A value out of its parameter's range would play clamped, not as the file says.
            const auto range = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getNormalisableRange();
            const float plain = values.count (id) > 0 ? values[id].getFloatValue() : range.start;
            EXPECT_TRUE (plain >= range.start && plain <= range.end) << id << " = " << plain << " outside " << range.start << " .. " << range.end;
        }
        EXPECT_NE (values["performMode"], "1") << "starts in sequencer mode";

        auto* macros = xml->getChildByName ("MACROS");
        ASSERT_NE (macros, nullptr);
        juce::StringArray names;
        for (auto* macro : macros->getChildWithTagNameIterator ("MACRO"))
            names.add (macro->getStringAttribute ("name"));
        EXPECT_EQ (names.size(), 4);
        names.removeEmptyStrings();
        names.removeDuplicates (false);
        EXPECT_EQ (names.size(), 4) << "macro names must be present and distinct";
    }
}

TEST (FactoryLibrary, NoTwoPresetsSoundNearlyAlikeOnTheCommonStimulus)
{
    struct Print
    {
        std::string file;
        std::vector<double> spectrum, envelope;
    };
    const auto entries = libraryEntries();
    std::vector<Print> prints (entries.size());
    forEachInParallel (entries.size(), [&] (size_t i)
                       {
                           const auto r = renderPreset (entries[i].file, commonStimulus());
                           prints[i] = { entries[i].file, thirdOctaveProfile (r), envelopeProfile (r) };
                       });

    // Fixed in advance: two presets are nearly alike when neither their long-term third-octave
    // spectra nor their amplitude envelopes differ by 2 dB RMS.
    constexpr double threshold = 2.0;
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b)
        {
            const double spectral = rmsDifference (prints[a].spectrum, prints[b].spectrum);
            const double envelope = rmsDifference (prints[a].envelope, prints[b].envelope);
            EXPECT_GE (std::max (spectral, envelope), threshold)
                << prints[a].file << " and " << prints[b].file << " sound nearly alike (spectrum " << spectral
                << " dB, envelope " << envelope << " dB)";
        }
}

TEST (FactoryLibrary, InstrumentsOfOneFamilyHaveTheirOwnSpectrum)
{
    // Pairs of the same family that once sat within a few dB of each other in their long-term
    // spectra on a held note, where the library's presets lie some 20 dB apart.
    const std::pair<const char*, const char*> pairs[] = {
        { "keys_marimba.xml", "plucks_thumb_piano.xml" }, { "plucks_dulcimer.xml", "plucks_koto.xml" },
        { "perc_clave_blip.xml", "perc_rim_click.xml" },  { "strings_chamber.xml", "strings_tremolo.xml" },
        { "keys_music_box.xml", "bells_glockenspiel.xml" }, { "strings_col_legno.xml", "strings_pizzicato.xml" },
    };
    const Stimulus heldC3 { { { 0.0, 1.5, 48 } }, 0.5 };
    std::vector<double> distances (std::size (pairs));
    forEachInParallel (std::size (pairs), [&] (size_t i)
                       {
                           distances[i] = rmsDifference (thirdOctaveProfile (renderPreset (pairs[i].first, heldC3)),
                                                         thirdOctaveProfile (renderPreset (pairs[i].second, heldC3)));
                       });
    for (size_t i = 0; i < std::size (pairs); ++i)
        EXPECT_GE (distances[i], 6.0) << pairs[i].first << " and " << pairs[i].second << ": spectra " << distances[i] << " dB apart";
}

TEST (FactoryLibrary, PresetsWhoseNamesInviteConfusionSoundClearlyApart)
{
    // Pairs a musician could mistake for each other by name, compared under a held triad as well
    // as the common stimulus, with a wider margin than the library-wide check.
    const std::pair<const char*, const char*> pairs[] = {
        { "pad_string.xml", "strings_pad.xml" },           { "keys_harpsichord.xml", "plucks_harpsichord.xml" },
        { "lead_sync.xml", "lead_hardsync.xml" },          { "bass_formant.xml", "vox_talking_bass.xml" },
        { "pad_formant.xml", "vox_vowel_pad.xml" },        { "lead_formant.xml", "vox_formant_lead.xml" },
        { "keys_bell.xml", "bells_tubular.xml" },          { "pad_pwm_string.xml", "strings_section.xml" },
        { "fx_riser.xml", "fx_topology_riser.xml" },       { "perc_kick_punch.xml", "perc_kick_sub.xml" },
        { "fx_glitch_pluck.xml", "sfx_glitch_burst.xml" }, { "vox_aah_pad.xml", "vox_choir.xml" },
        { "lead_square.xml", "wind_clarinet.xml" },        { "lead_saw.xml", "lead_supersaw.xml" },
    };
    const Stimulus triad { { { 0.0, 1.2, 48 }, { 0.0, 1.2, 52 }, { 0.0, 1.2, 55 } }, 0.5 };
    constexpr double margin = 3.0;

    const size_t count = std::size (pairs) * 2;
    std::vector<std::pair<double, double>> distances (count);
    forEachInParallel (count, [&] (size_t i)
                       {
                           const auto& [a, b] = pairs[i / 2];
                           const auto s = i % 2 == 0 ? triad : commonStimulus();
                           const auto ra = renderPreset (a, s), rb = renderPreset (b, s);
                           distances[i] = { rmsDifference (thirdOctaveProfile (ra), thirdOctaveProfile (rb)),
                                            rmsDifference (envelopeProfile (ra), envelopeProfile (rb)) };
                       });
    for (size_t i = 0; i < count; ++i)
    {
        const auto [spectral, envelope] = distances[i];
        EXPECT_GE (std::max (spectral, envelope), margin)
            << pairs[i / 2].first << " and " << pairs[i / 2].second << (i % 2 == 0 ? " (triad)" : " (common)")
            << ": spectrum " << spectral << " dB, envelope " << envelope << " dB";
    }
}
