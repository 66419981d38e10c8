#ifndef ZEV_STRINGS_H
#define ZEV_STRINGS_H

#include "KaString.h"

#include <QString>

// Paths and messages cross between the window and the core as 32-bit code units.
inline KaString toKaString(const QString& text)
{
  const QList<uint> units = text.toUcs4();
  std::wstring wide;
  wide.reserve(static_cast<std::size_t>(units.size()));
  for (uint unit : units)
    wide.push_back(static_cast<wchar_t>(unit));
  return KaString(std::move(wide));
}

inline QString toQString(const KaString& text)
{
  static_assert(sizeof(wchar_t) == 4, "wide strings hold 32-bit code units");
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.c_str()), text.getLength());
}

#endif
