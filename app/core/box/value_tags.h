#pragma once

#include <QtGlobal>

namespace velanto::ValueTag {

constexpr quint8 Absent = 0;
constexpr quint8 Integer = 1;
constexpr quint8 Real = 2;
constexpr quint8 Boolean = 3;
constexpr quint8 Text = 4;
constexpr quint8 ByteList = 5;
constexpr quint8 IntegerList = 6;
constexpr quint8 RealList = 7;
constexpr quint8 BooleanList = 8;
constexpr quint8 TextList = 9;
constexpr quint8 List = 10;
constexpr quint8 Map = 11;
// Record tags are the layout's type number plus this offset; the tags below it
// belong to the store.
constexpr quint8 FirstRecord = 32;
constexpr int MaxTypeId = 255 - FirstRecord;

} // namespace velanto::ValueTag
