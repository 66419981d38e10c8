#ifndef KA_CHARACTER_PROPERTIES_H
#define KA_CHARACTER_PROPERTIES_H

#include "KaString.h"

// Matches the code-page enumeration of the database headers; only the number travels through here.
enum KaCodePageId : int;

// The formatting in force for the character a text iterator returned last.
struct KaCharacterProperties
{
  const KaString* pFont = nullptr;
  const KaString* pBigFont = nullptr;
  KaCodePageId codePage{};
  bool bUnderlined = false;
  bool bOverlined = false;
};

#endif
