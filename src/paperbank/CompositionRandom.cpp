/*
 * Seeds the generator from the clock's milliseconds, of which only the low 32 bits are kept.
 */
#include "paperbank/CompositionRandom.h"

#include <QDateTime>

namespace korvo::paperbank {

SeededRandom SeededRandom::fromClock()
{
    return SeededRandom(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
}

} // namespace korvo::paperbank
