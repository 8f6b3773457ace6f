#include "processor/ParameterText.h"

#include <cmath>
#include <cstdio>

namespace vantrel
{
namespace
{
bool contains (const juce::String& s, const char* part) { return s.containsIgnoreCase (part); }

bool isUnitRange (const juce::NormalisableRange<float>& range)
{
    return range.start >= 0.0f && range.end <= 1.0f;
}

bool isFrequency (const juce::String& id)
{
    return contains (id, "Hz") || contains (id, "Freq") || contains (id, "Cutoff");
}

bool isToneOrCrossover (const juce::String& id)
{
    return contains (id, "Cross") || (contains (id, "Tone") && ! contains (id, "Semitone"));
}

bool isDecibelGroup (const juce::String& id)
{
    return contains (id, "Db") || contains (id, "Gain") || contains (id, "Level") || id == "drive"
        || contains (id, "Amount") || contains (id, "Tilt") || contains (id, "Ceiling");
}

bool isMilliseconds (const juce::String& id) { return id.endsWithIgnoreCase ("Ms"); }

// A 0..1 amount is a proportion whatever words its name happens to contain ("db" inside
// "Feedback", "phase" in the phaser's controls, "decay" of the reverb, the "Amount" of feedback
// and morph): it always reads as a percentage. The envelope amount is the one signed exception
// and has its own rule.
bool readsAsPercentage (const juce::String& id, const juce::NormalisableRange<float>& range)
{
    return id != "filterEnvAmount" && isUnitRange (range);
}

// A value that rounds to zero shows as zero: "-0.00" would read back as 0 and then show as "0.00",
// so a host converting value to text, text to value and back would see two texts.
juce::String withoutNegativeZero (const juce::String& text)
{
    return text.startsWithChar ('-') && text.substring (1).removeCharacters ("0.").isEmpty() ? text.substring (1) : text;
}

juce::String places (double v, int digits) { return withoutNegativeZero (juce::String (v, digits)); }

// At most five significant digits: a sixth lies below what a value keeps through a skewed range's
// normalised conversions (an envelope time moves by up to a millionth of itself), so its text
// would not read back to the same text.
juce::String shortForm (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.5g", v);
    return withoutNegativeZero (text);
}

juce::String percentText (float v)
{
    const auto pct = static_cast<double> (v) * 100.0;
    return (v <= 0.1f || v >= 0.9f ? places (pct, 1) : shortForm (pct)) + "%";
}
} // namespace

juce::String truncateToLength (const juce::String& text, int maximumLength)
{
    if (maximumLength <= 0 || maximumLength >= text.length())
        return text;

    return text.substring (0, maximumLength);
}

juce::String parameterUnitLabel (const juce::String& id, const juce::NormalisableRange<float>& range)
{
    if (id == "filterEnvAmount")
        return "%";
    if (readsAsPercentage (id, range))
        return "%";
    if (isFrequency (id) || isToneOrCrossover (id))
        return "Hz";
    if (contains (id, "Db") || contains (id, "Gain"))
        return "dB";
    if (contains (id, "Level") || id == "drive" || contains (id, "Amount") || contains (id, "Tilt"))
        return "dB";
    if (contains (id, "Ceiling"))
        return "dB";
    if (isMilliseconds (id))
        return "ms";
    if (contains (id, "Phase"))
        return "deg";
    if (contains (id, "Semitone") || id == "patternRoot")
        return "st";
    if (contains (id, "Fine") || contains (id, "Detune"))
        return "ct";
    return {};
}

namespace
{
juce::String valueText (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range, float value)
{
    const auto v = static_cast<double> (value);
    juce::String text;

    if (id == "filterEnvAmount")
    {
        const auto n = static_cast<int> (std::nearbyint (v * 2.0833333));
        text = (n > 0 ? "+" : "") + juce::String (n) + "%";
    }
    else if (readsAsPercentage (id, range))
    {
        text = percentText (value);
    }
    else if (isFrequency (id) || isToneOrCrossover (id))
    {
        if (std::abs (v) >= 1000.0)
            text = places (v / 1000.0, v < 10000.0 ? 2 : 1) + " kHz";
        else
            text = (v < 100.0 ? places (v, 1) : shortForm (v)) + " Hz";
    }
    else if (isMilliseconds (id))
    {
        text = (v < 10.0 ? places (v, 1) : shortForm (v)) + " ms";
    }
    else if (contains (name, "attack") || contains (name, "decay") || contains (name, "release")
             || id == "glideTime")
    {
        if (v < 1.0)
            text = (v < 0.01 ? places (v * 1000.0, 1) : shortForm (v * 1000.0)) + " ms";
        else
            text = places (v, v < 2.0 ? 2 : 1) + " s";
    }
    else if (isDecibelGroup (id))
    {
        text = places (v, std::abs (v) < 10.0 ? 2 : 1) + " dB";
    }
    else if (contains (id, "Phase"))
    {
        text = shortForm (v) + " deg";
    }
    else if (contains (id, "Semitone") || id == "patternRoot" || id == "arpOctaves")
    {
        text = shortForm (v);
    }
    else if (contains (id, "Fine") || contains (id, "Detune"))
    {
        text = places (v, 1) + " ct";
    }
    else
    {
        text = places (v, 2);
    }

    return text;
}
} // namespace

juce::String parameterValueToText (const juce::String& id, const juce::String& name,
                                   const juce::NormalisableRange<float>& range, float value,
                                   int maximumLength)
{
    // A value just under a change of form can round onto it ("2.00 s" for 1.997 s, "10.0 ms" for
    // 9.96 ms): that text reads back as the boundary, which shows in the other form. Such a value
    // shows as what its text reads back as, so value -> text -> value -> text gives one text.
    auto text = valueText (id, name, range, value);
    if (const auto back = parameterTextToValue (id, range, text); back != value)
        text = valueText (id, name, range, back);
    return truncateToLength (text, maximumLength);
}

float parameterTextToValue (const juce::String& id, const juce::NormalisableRange<float>& range,
                            const juce::String& text)
{
    const auto digitsOnly = [&text] {
        return text.retainCharacters ("0123456789.-").getDoubleValue();
    };

    if (id == "filterEnvAmount")
    {
        const auto parsed = parseValueText (text, -100.0, 100.0);
        const auto v = (parsed.ok ? parsed.value : digitsOnly()) * 0.48;
        return range.snapToLegalValue (static_cast<float> (v));
    }

    const auto parsed = parseValueText (text, range.start, range.end, parameterUnitLabel (id, range));
    if (parsed.ok)
        return static_cast<float> (parsed.value);

    return static_cast<float> (digitsOnly());
}

juce::AudioParameterFloatAttributes floatAttrsFor (const juce::String& identifier,
                                                   const juce::String& name,
                                                   const juce::NormalisableRange<float>& range)
{
    auto attributes = juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([identifier, name, range] (float value, int maximumLength) {
            return parameterValueToText (identifier, name, range, value, maximumLength);
        })
        .withValueFromStringFunction ([identifier, range] (const juce::String& text) {
            return parameterTextToValue (identifier, range, text);
        });

    if (const auto label = parameterUnitLabel (identifier, range); label.isNotEmpty())
        attributes = attributes.withLabel (label);

    if (identifier == "outputGain")
        attributes = attributes.withCategory (juce::AudioProcessorParameter::outputGain);

    if (identifier.startsWith ("macro") && identifier.endsWith ("Value"))
        attributes = attributes.withMeta (true);

    return attributes;
}

juce::NormalisableRange<float> centreSkewedRange (float minimum, float maximum)
{
    float skew = 0.4f;
    if (minimum > 0.0f && maximum > 0.0f)
    {
        const float centre = std::sqrt (minimum * maximum);
        skew = std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum));
    }

    return { minimum, maximum, 0.0f, skew, false };
}

juce::String switchValueToText (bool value, int maximumLength)
{
    return truncateToLength (value ? "on" : "off", maximumLength);
}

bool switchTextToValue (const juce::String& text)
{
    if (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true"))
        return true;
    return text.getIntValue() != 0;
}

juce::String choiceValueToText (const juce::StringArray& choices, int index, int maximumLength)
{
    if (choices.isEmpty())
        return {};
    return truncateToLength (choices[juce::jlimit (0, choices.size() - 1, index)], maximumLength);
}

int choiceTextToValue (const juce::StringArray& choices, const juce::String& text)
{
    const auto trimmed = text.trim();
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].equalsIgnoreCase (trimmed))
            return i;

    if (choices.isEmpty())
        return 0;
    return juce::jlimit (0, choices.size() - 1, text.getIntValue());
}
} // namespace vantrel
