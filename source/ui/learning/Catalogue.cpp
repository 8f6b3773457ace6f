#include "ui/learning/Catalogue.h"

namespace vantrel::learning
{
Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;
} // namespace vantrel::learning
