#ifndef ZEV_STRINGS_H
#define ZEV_STRINGS_H

#include "KaString.h"

#include <string>

// Paths and messages cross between the program and the core as UTF-8 text on the program's side and as
// 32-bit code units on the core's.
inline KaString toKaString(const std::string& utf8)
{
  return KaString(kaUtf8ToWide(utf8));
}

inline std::string toUtf8(const KaString& text)
{
  return kaWideToUtf8(text.str());
}

// The window's forms, where the window's library is.
#ifdef ZEV_WINDOW_FORMS
#include <QString>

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

#endif
