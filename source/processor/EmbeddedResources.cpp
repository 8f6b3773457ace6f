#include "processor/EmbeddedResources.h"

#include "VantrelContent.h"

#include <cstdint>
#include <cstring>

namespace vantrel
{
namespace
{
std::uint32_t nameHash (const char* name) noexcept
{
    std::uint32_t h = 0;
    for (auto* p = name; *p != 0; ++p)
        h = h * 31u + static_cast<std::uint32_t> (static_cast<signed char> (*p));
    return h;
}
} // namespace

const char* findEmbeddedResource (const char* resourceName, int& size) noexcept
{
    size = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    // The hash narrows the search; the name itself decides, so a name that merely collides with
    // a resource's hash finds nothing.
    const auto h = nameHash (resourceName);
    for (int i = 0; i < VantrelContent::namedResourceListSize; ++i)
    {
        const char* candidate = VantrelContent::namedResourceList[i];
        if (nameHash (candidate) == h && std::strcmp (candidate, resourceName) == 0)
            return VantrelContent::getNamedResource (candidate, size);
    }

    return nullptr;
}
} // namespace vantrel
