#pragma once

#include <QString>

#include "core/utils/app_exception.h"

#include <exception>

namespace velanto {

// Work of a page visit that has ended (the page closed, or opened again for
// another device) stops with this instead of its own failure, so that nothing
// it learns afterwards reaches the observables of the next visit.
struct SessionEnded : std::exception {
    const char *what() const noexcept override { return "device configuration page closed"; }
};

// A setting the device did not confirm (refused, unanswered, connection
// lost). `settled`: the device was asked afterwards what it has, and the
// record took that; otherwise the record still has to be put back.
class SettingNotConfirmed : public AppException {
public:
    SettingNotConfirmed(const QString &message, bool settled) : AppException(message), m_settled(settled) {}
    bool settled() const { return m_settled; }

private:
    bool m_settled;
};

inline const QString kReadError = QStringLiteral("Erro ao ler informações do dispositivo");
inline const QString kSendError = QStringLiteral("Erro ao enviar comando");

} // namespace velanto
