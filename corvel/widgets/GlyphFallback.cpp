/*
 * Wraps a typeface read from embedded font data so that characters the data does not map are drawn
 * by a system face chosen through fontconfig. FallbackTypeface splits each string into runs by the
 * face that owns them, lays each run out with that face and tags the glyph numbers with the face's
 * slot, so the drawing calls can route each glyph back to the face that made it. SystemFaces is
 * one process-wide list shared by every wrapped face and guarded by one mutex; it is listed on the
 * first lookup and loads each face only when one of its glyphs is first needed.
 */
#include "corvel/widgets/GlyphFallback.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace corvel::typography
{
namespace
{
// Glyph numbers of the embedded faces are their characters (below 0x110000); a glyph of system
// face s is numbered (s + 1) << 24 plus that face's own glyph number.
constexpr int slotShift = 24;
// Capping the list at 100 faces keeps every tag positive in an int: slot 99 is tagged 100 << 24 =
// 1,677,721,600, below the int maximum of 2,147,483,647.
constexpr int maxSlots = 100;
constexpr int ownGlyphMask = (1 << slotShift) - 1;

/** Every character the font data maps to a glyph of its own, sorted. */
std::vector<juce::juce_wchar> charactersIn (const char* data, int size)
{
    std::vector<juce::juce_wchar> characters;
    FT_Library library = nullptr;
    // An empty result means nothing is known about the face; null or empty data, or a FreeType
    // library that fails to start, returns before any face is opened.
    if (data == nullptr || size <= 0 || FT_Init_FreeType (&library) != 0)
        return characters;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0)
    {
        FT_UInt index = 0;
        for (auto c = FT_Get_First_Char (face, &index); index != 0; c = FT_Get_Next_Char (face, c, &index))
            characters.push_back (static_cast<juce::juce_wchar> (c));
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    // Sorted so FallbackTypeface::slotFor can test membership with a binary search.
    std::sort (characters.begin(), characters.end());
    return characters;
}

/** The system's faces in fontconfig's order of preference for sans-serif text, each with the
    characters it holds; listed on first use, faces loaded when first needed. */
class SystemFaces
{
public:
    // One instance for the process, built on the first call; a function-local static is
    // initialised once even when several threads reach it together.
    static SystemFaces& get()
    {
        static SystemFaces faces;
        return faces;
    }

    /** The slot of the first face holding the character, or -1. */
    int slotFor (juce::juce_wchar c)
    {
        // The lock covers both the cache and the lazy listing, so two threads asking for new
        // characters do not list the faces twice.
        const std::lock_guard<std::mutex> lock (mutex);
        // A character asked for before returns its cached slot, including a cached -1 for a
        // character no face holds.
        if (const auto found = slotByCharacter.find (c); found != slotByCharacter.end())
            return found->second;

        listOnce();
        int slot = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (FcCharSetHasChar (entries[i].characters, static_cast<FcChar32> (c)))
            {
                slot = static_cast<int> (i);
                break;
            }
        slotByCharacter[c] = slot;
        return slot;
    }

    juce::Typeface::Ptr faceAt (int slot)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Out-of-range slots, including the -1 that means no system face, give null, and callers
        // then draw with the embedded face.
        if (slot < 0 || slot >= static_cast<int> (entries.size()))
            return nullptr;
        auto& entry = entries[static_cast<size_t> (slot)];
        if (! entry.loaded)
        {
            // Marked loaded before the attempt, so a face that fails to load is not tried again
            // for each glyph.
            entry.loaded = true;
            juce::MemoryBlock bytes;
            // Only the first face of a file is read from its bytes; a face at another index in a
            // collection goes straight to the lookup by family and style.
            if (entry.index == 0 && juce::File (entry.file).loadFileAsData (bytes) && bytes.getSize() > 0)
                entry.face = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
            // A face made from bytes that reports no name is replaced by the platform's face for
            // the fontconfig family and style; the size is irrelevant because only the typeface is
            // kept.
            if (entry.face == nullptr || entry.face->getName().isEmpty())
                entry.face = juce::Font (entry.family, entry.style, 10.0f).getTypefacePtr();
        }
        return entry.face;
    }

    ~SystemFaces()
    {
        for (auto& entry : entries)
            FcCharSetDestroy (entry.characters);
    }

private:
    struct Entry
    {
        juce::String file, family, style;
        int index = 0;
        FcCharSet* characters = nullptr;
        bool loaded = false;
        juce::Typeface::Ptr face;
    };

    void listOnce()
    {
        // The flag is set before any fontconfig call, so a failed FcInit is not retried; the list
        // then stays empty and every lookup returns -1.
        if (listed)
            return;
        listed = true;
        if (FcInit() != FcTrue)
            return;

        auto* pattern = FcNameParse (reinterpret_cast<const FcChar8*> ("sans-serif"));
        if (pattern == nullptr)
            return;
        FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);
        FcResult result = FcResultNoMatch;
        // Trimmed: a face that adds no character to the ones before it is left out.
        if (auto* set = FcFontSort (nullptr, pattern, FcTrue, nullptr, &result))
        {
            // Faces without a file name or a character set are skipped and take no slot, so slot
            // numbers count only the faces kept.
            for (int i = 0; i < set->nfont && static_cast<int> (entries.size()) < maxSlots; ++i)
            {
                auto* font = set->fonts[i];
                FcChar8* file = nullptr;
                FcCharSet* characters = nullptr;
                if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch
                    || FcPatternGetCharSet (font, FC_CHARSET, 0, &characters) != FcResultMatch)
                    continue;
                Entry entry;
                entry.file = juce::String::fromUTF8 (reinterpret_cast<const char*> (file));
                FcChar8* text = nullptr;
                if (FcPatternGetString (font, FC_FAMILY, 0, &text) == FcResultMatch)
                    entry.family = juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
                if (FcPatternGetString (font, FC_STYLE, 0, &text) == FcResultMatch)
                    entry.style = juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
                FcPatternGetInteger (font, FC_INDEX, 0, &entry.index);
                // The set belongs to the font set destroyed below; copying takes a reference that
                // outlives it, and the destructor releases that reference.
                entry.characters = FcCharSetCopy (characters);
                entries.push_back (std::move (entry));
            }
            FcFontSetDestroy (set);
        }
        FcPatternDestroy (pattern);
    }

    std::mutex mutex;
    bool listed = false;
    std::vector<Entry> entries;
    std::unordered_map<juce::juce_wchar, int> slotByCharacter;
};

// Has the embedded face's name, style and metrics; glyphs come from that face or from system
// faces.
class FallbackTypeface final : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr own, std::vector<juce::juce_wchar> held)
        : juce::Typeface (own->getName(), own->getStyle()), base (std::move (own)), characters (std::move (held))
    {
    }

    float getAscent() const override { return base->getAscent(); }
    float getDescent() const override { return base->getDescent(); }
    float getHeightToPointsFactor() const override { return base->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    // Runs of characters from one face are laid out by that face, so the embedded faces keep
    // their kerning inside every run.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        // The leading 0 starts the offsets, which then gain one entry per glyph, at that glyph's
        // right edge.
        xOffsets.add (0.0f);
        float x = 0.0f;
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto slot = slotFor (*t);
            juce::String run;
            while (! t.isEmpty() && slotFor (*t) == slot)
                run += t.getAndAdvance();

            // When a slot's face cannot be loaded, the embedded face is used and the tag is 0, so
            // the drawing calls also send those glyphs to the embedded face.
            auto face = slot < 0 ? base : SystemFaces::get().faceAt (slot);
            if (face == nullptr)
                face = base;
            const auto tag = face == base ? 0 : (slot + 1) << slotShift;

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face->getGlyphPositions (run, runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (tag | runGlyphs[i]);
                // Each run's offsets start at 0, so they are shifted by the width laid out so far.
                // For "a" followed by an "é" from slot 2, the run "a" gives offsets 0 and 6, which
                // adds 6 and sets x to 6; the run "é" gives 0 and 7, which adds 13 and tags its
                // glyph 3 << 24.
                xOffsets.add (x + runOffsets[i + 1]);
            }
            if (! runOffsets.isEmpty())
                x += runOffsets.getLast();
        }
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        // A tagged glyph whose face loads is drawn by that face with the tag masked off; any other
        // glyph number goes to the embedded face as it is.
        if (auto face = faceOf (glyphNumber))
            return face->getOutlineForGlyph (glyphNumber & ownGlyphMask, path);
        return base->getOutlineForGlyph (glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        if (auto face = faceOf (glyphNumber))
            return face->getEdgeTableForGlyph (glyphNumber & ownGlyphMask, transform, fontHeight);
        return base->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    }

    bool isHinted() const override { return base->isHinted(); }

private:
    int slotFor (juce::juce_wchar c) const
    {
        // A character the embedded data maps stays with the embedded face without any system
        // lookup.
        if (std::binary_search (characters.begin(), characters.end(), c))
            return -1;
        return SystemFaces::get().slotFor (c);
    }

    static juce::Typeface::Ptr faceOf (int glyphNumber)
    {
        // Untagged glyph numbers, below 1 << 24, give slot -1 and so null.
        const auto slot = (glyphNumber >> slotShift) - 1;
        return slot >= 0 ? SystemFaces::get().faceAt (slot) : nullptr;
    }

    juce::Typeface::Ptr base;
    std::vector<juce::juce_wchar> characters;
};
} // namespace

juce::Typeface::Ptr withSystemFallback (juce::Typeface::Ptr face, const char* data, int size)
{
    if (face == nullptr)
        return nullptr;
    // The data is read here only for its character map; the face that gets wrapped is the one
    // passed in.
    auto characters = charactersIn (data, size);
    if (characters.empty())
        return face; // nothing known about the face: it draws everything itself, as before
    return new FallbackTypeface (std::move (face), std::move (characters));
}
} // namespace corvel::typography
