#pragma once

#include "core/utils/app_exception.h"

namespace velanto {

// Lists, maps and record bodies (enumerations included) each count one level.
// The application's records nest about ten deep. Reader and writer share the
// bound, so that whatever is written can be opened again, and a hostile chain
// of nested lists cannot exhaust the stack of the reader.
inline constexpr int MaxValueNesting = 64;

// Holds one level of nesting for as long as it lives.
class NestingGuard {
public:
    explicit NestingGuard(int &depth) : m_depth(depth)
    {
        if (depth >= MaxValueNesting)
            throw AppException(QStringLiteral("Values are nested too deeply."));
        ++m_depth;
    }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    int &m_depth;
};

} // namespace velanto
