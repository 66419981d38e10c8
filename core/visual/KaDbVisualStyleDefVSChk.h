#ifndef KA_DB_VISUAL_STYLE_DEF_V_S_CHK_H
#define KA_DB_VISUAL_STYLE_DEF_V_S_CHK_H

#include "KaRootExport.h"

// The built-in visual styles: their names, types and internal-use flags, and the recognition of a name.
class KA_EXPORT KaDbVisualStyleDefVSChk
{
public:
  struct BuiltIn
  {
    int type;
    const wchar_t* name;
    bool internalUseOnly;
  };
  static constexpr int kCount = 24;
  // The 24 styles in creation order (by type).
  static const BuiltIn kStyles[kCount];
  // Bits 0 to 9, 11 to 16 and 20 to 27: the types with a built-in style.
  static constexpr unsigned kRequiredTypes = 0x0FF1FBFFu;

  // The type of the built-in style of exactly this name, given in lower case; -1 for any other name.
  static int Search(const wchar_t* loweredName);
  // The same for a dictionary key: A to Z lowered first; keys of 24 characters or more, or with a
  // character above 127, are no built-in name.
  static int typeOfKey(const wchar_t* key);
};

#endif
