/*
 * Hands out record tokens from one atomic counter, so threads building records at once draw
 * different numbers.
 */
#include "core/models/record_identity.h"

#include <atomic>

quint64 velanto::nextRecordIdentity()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}
