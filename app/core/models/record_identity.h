#pragma once

#include <QtGlobal>

namespace velanto {

// Stored-object records compare by identity: every construction (builder,
// copyWith, a read from the store) draws a new token, and copies of one
// variable share it.
quint64 nextRecordIdentity();

} // namespace velanto
