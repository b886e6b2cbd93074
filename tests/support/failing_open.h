#pragma once

#include <QByteArray>

// Makes the program's own open() calls fail for chosen paths, as a full disk,
// a revoked permission or a vanished file would, without needing any of them
// (tests run as root, where permissions do not bite). Link
// support/failing_open.cpp into the test program; it stands in for the C
// library's open() in every library the program uses.
namespace test::FailingOpen {

// From now on, opening a path that ends with `suffix` fails with `error`.
void failPathsEndingWith(const QByteArray &suffix, int error);
// Opens succeed again.
void clear();
// How many opens failed since the last failPathsEndingWith.
int failures();

} // namespace test::FailingOpen
