#pragma once

#include <QString>

namespace velanto {
// The calling stack, one frame per line, for error logs.
QString currentStackTrace(int skipFrames = 1);
}
