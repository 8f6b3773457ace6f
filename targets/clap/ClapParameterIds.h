#pragma once

#include "targets/clap/ClapAbi.h"

#include <cstdint>
#include <string_view>

namespace vantrel::clap
{
/** The CLAP identifier of a parameter, derived from its textual identifier alone (32-bit FNV-1a of
    its UTF-8 bytes), so that hosts keep their automation and mappings across versions whatever
    the order of the parameter list. The ABI's invalid id is never produced. This function must
    never change: saved host sessions refer to its results. */
constexpr ClapId parameterIdFor (std::string_view identifier) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (const char c : identifier)
    {
        hash ^= static_cast<std::uint8_t> (c);
        hash *= 16777619u;
    }
    return hash == invalidId ? hash - 1u : hash;
}
} // namespace vantrel::clap
