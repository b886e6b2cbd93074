#pragma once

#include "core/utils/app_exception.h"

namespace velanto {

// Why a box file could not be used, for whoever has to tell the user what to
// do about it: only a damaged file is worth moving aside; a file held by
// another program or one this user may not open is sound and must stay put.
enum class BoxFault { Damaged, HeldElsewhere, NoPermission, Unavailable };

class BoxError : public AppException {
public:
    BoxError(BoxFault fault, const QString &message) : AppException(message), m_fault(fault) {}
    BoxFault fault() const { return m_fault; }

    // The fault behind a failure of a file call: the errno decides.
    static BoxFault faultOfErrno(int error);

private:
    BoxFault m_fault;
};

} // namespace velanto
