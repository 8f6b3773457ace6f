// What a host's scan of Vantrel.clap loads besides the file itself: the libraries the file names as
// its dependencies.

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vantrel::test
{
namespace
{
/** The DT_NEEDED names of a 64-bit ELF file, or an empty list with a failure when it cannot read them. */
std::vector<std::string> neededLibraries (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<char> file ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (file.size() < sizeof (Elf64_Ehdr) || std::memcmp (file.data(), ELFMAG, SELFMAG) != 0)
    {
        ADD_FAILURE() << "not an ELF file: " << path;
        return names;
    }

    auto at = [&file] (auto* object, std::size_t offset) { std::memcpy (object, file.data() + offset, sizeof (*object)); };
    Elf64_Ehdr header;
    at (&header, 0);

    std::vector<Elf64_Phdr> segments (header.e_phnum);
    for (std::size_t i = 0; i < segments.size(); ++i)
        at (&segments[i], header.e_phoff + i * header.e_phentsize);

    auto fileOffset = [&segments] (Elf64_Addr address) -> std::size_t
    {
        for (const auto& s : segments)
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
                return s.p_offset + (address - s.p_vaddr);
        return 0;
    };

    for (const auto& s : segments)
    {
        if (s.p_type != PT_DYNAMIC)
            continue;
        std::vector<Elf64_Dyn> entries (s.p_filesz / sizeof (Elf64_Dyn));
        std::size_t strings = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            at (&entries[i], s.p_offset + i * sizeof (Elf64_Dyn));
            if (entries[i].d_tag == DT_STRTAB)
                strings = fileOffset (entries[i].d_un.d_ptr);
        }
        for (const auto& e : entries)
            if (e.d_tag == DT_NEEDED && strings != 0)
                names.emplace_back (file.data() + strings + e.d_un.d_val);
    }
    return names;
}
} // namespace

// Opening the editor needs OpenGL (and X11 behind it), the image codecs, FreeType and zlib; a scan
// needs none of them, so the plug-in loads them on first use instead of naming them.
TEST (ClapEntry, AScanLoadsNoneOfTheLibrariesOnlyARunningPluginUses)
{
    const auto needed = neededLibraries (VANTREL_CLAP_BINARY);
    EXPECT_FALSE (needed.empty());

    for (const auto& name : needed)
        for (const char* deferred : { "libGL.", "libGLX.", "libX11.", "libpng", "libjpeg.", "libfreetype.", "libz." })
            EXPECT_NE (name.rfind (deferred, 0), 0u) << name << " is loaded by every scan";
}
} // namespace vantrel::test
