// The factory sound library: every preset of the embedded manifest is played through the processor
// and listened to, the manifest's texts are checked, and the library is compared with itself.

#include "PresetRender.h"

#include "processor/EmbeddedResources.h"
#include "processor/PresetManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
} // namespace

//==============================================================================
class FactoryPreset : public ::testing::TestWithParam<LibraryEntry>
{
};

TEST_P (FactoryPreset, PlaysCleanlyAndDiesAwayWithTheLimiterOff)
{
    const auto& entry = GetParam();
    const auto stimulus = stimulusForCategory (entry.category);
    const auto r = renderPreset (entry.file, stimulus);
    ASSERT_TRUE (r.loaded) << entry.file;

    ASSERT_TRUE (allFinite (r.left) && allFinite (r.right)) << entry.file << " produced NaN or infinity";

    const size_t sounding = toSamples (stimulus.lastNoteOff());
    const double lufs = integratedLoudness (r.left, r.right, 0, r.left.size());
    EXPECT_GT (lufs, -40.0) << entry.file << " is barely audible";

    const float peak = std::max (peakAbs (r.left, 0, r.left.size()), peakAbs (r.right, 0, r.right.size()));
    EXPECT_LE (peak, 1.0f) << entry.file << " peaks at " << juce::Decibels::gainToDecibels (peak) << " dBFS without the limiter";

    for (const auto* channel : { &r.left, &r.right })
        EXPECT_LT (std::abs (mean (*channel, 0, sounding)), 0.002) << entry.file << " carries a DC offset";

    // The last 50 ms of the allowed tail must be silent.
    const size_t end = r.left.size();
    const float tailPeak = std::max (peakAbs (r.left, end - toSamples (0.05), end), peakAbs (r.right, end - toSamples (0.05), end));
    EXPECT_LT (juce::Decibels::gainToDecibels (tailPeak, -200.0f), -90.0f)
        << entry.file << " still sounds " << stimulus.tailSeconds << " s after the last note-off";
}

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

TEST (FactoryLibrary, LoudnessIsEvenAcrossCategoriesAndWithinThem)
{
    std::map<std::string, std::vector<std::pair<std::string, double>>> byCategory;
    juce::DynamicObject::Ptr report = new juce::DynamicObject();
    const auto entries = libraryEntries();
    std::vector<double> loudness (entries.size());
    std::vector<float> peaks (entries.size());
    forEachInParallel (entries.size(), [&] (size_t i)
                       {
                           const auto r = renderPreset (entries[i].file, stimulusForCategory (entries[i].category), { 0, 0, 0, 0 }, 0.5);
                           loudness[i] = loudnessOf (r);
                           peaks[i] = std::max (peakAbs (r.left, 0, r.left.size()), peakAbs (r.right, 0, r.right.size()));
                       });
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const double lufs = loudness[i];
        const float peak = peaks[i];
        byCategory[entry.category].push_back ({ entry.file, lufs });

        juce::DynamicObject::Ptr row = new juce::DynamicObject();
        row->setProperty ("category", juce::String (entry.category));
        row->setProperty ("lufs", lufs);
        row->setProperty ("peakDb", juce::Decibels::gainToDecibels (peak, -200.0f));
        report->setProperty (juce::String (entry.file), juce::var (row.get()));
    }

    // A calibration aid for the sound designer: the measured figures as JSON.
    const auto reportPath = juce::SystemStats::getEnvironmentVariable ("VANTREL_PRESET_REPORT", {});
    if (reportPath.isNotEmpty())
        juce::File (reportPath).replaceWithText (juce::JSON::toString (juce::var (report.get())));

    std::vector<double> medians;
    for (const auto& [category, rows] : byCategory)
    {
        std::vector<double> levels;
        for (const auto& row : rows)
            levels.push_back (row.second);
        const double m = median (levels);
        if (category != "init")
            medians.push_back (m);
        for (const auto& [file, lufs] : rows)
            EXPECT_NEAR (lufs, m, 3.0) << file << " against the " << category << " median";
    }
    const double libraryMedian = median (medians);
    for (const auto& [category, rows] : byCategory)
    {
        std::vector<double> levels;
        for (const auto& row : rows)
            levels.push_back (row.second);
        EXPECT_NEAR (median (levels), libraryMedian, 3.0) << "category " << category;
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
