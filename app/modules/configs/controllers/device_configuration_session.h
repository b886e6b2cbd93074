#pragma once

#include <QString>

#include <exception>

namespace velanto {

// Work of a page visit that has ended (the page closed, or opened again for
// another device) stops with this instead of its own failure, so that nothing
// it learns afterwards reaches the observables of the next visit.
struct SessionEnded : std::exception {
    const char *what() const noexcept override { return "device configuration page closed"; }
};

inline const QString kReadError = QStringLiteral("Erro ao ler informações do dispositivo");
inline const QString kSendError = QStringLiteral("Erro ao enviar comando");

} // namespace velanto
