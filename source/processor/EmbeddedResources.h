#pragma once

namespace vantrel
{
/** Bytes of the content-set resource with exactly this name (the file name with "." replaced by
    "_" and other characters outside letters, digits and "_" removed), with its size; null and
    size 0 for a null, empty or unknown name. The data lives for the whole process. */
const char* findEmbeddedResource (const char* resourceName, int& size) noexcept;

} // namespace vantrel
