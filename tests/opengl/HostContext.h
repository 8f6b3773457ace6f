#pragma once

// A host's own OpenGL context, current on the calling thread for the object's life, on the
// display the framework is connected to. Kept apart from the tests: the X and GLX headers'
// macros clash with the test framework's names.

#include <memory>

namespace vantrel::test
{
class HostContext
{
public:
    HostContext();
    ~HostContext();

    /** True once the context was made and made current. */
    bool isReady() const noexcept;
    /** True when this context and its surface are the current ones on the calling thread. */
    bool isCurrent() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
} // namespace vantrel::test
