#ifndef KA_DIM_INFO_RES_BUF_VALIDATOR_H
#define KA_DIM_INFO_RES_BUF_VALIDATOR_H

#include "KaCmColor.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectId.h"
#include "KaResBuf.h"
#include "KaString.h"

// One dimension value as an item: its group code from a table of five (text, object reference, real,
// 16-bit integer, 32-bit integer), the value in that kind. Booleans become 0 or 1, colours their index,
// ids their own handle.
class KA_EXPORT KaDimInfoResBufValidator
{
public:
  using Codes = const int (&)[5];
  // 1000, 1005, 1040, 1070, 1090: the kinds of extended data.
  static Codes xdata_codes();
  // 1, 340, 40, 70, 90: the kinds of DXF groups.
  static Codes dxf_codes();

  KaDimInfoResBufValidator(const KaString& value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(const KaDbHardPointerId& value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(double value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(bool value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(KaUInt8 value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(KaUInt16 value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(KaInt16 value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(KaDb::LineWeight value, KaResBuf* pItem, Codes codes);
  KaDimInfoResBufValidator(const KaCmColor& value, KaResBuf* pItem, Codes codes);

  // A new item holding the value in the kinds of extended data.
  template <class T>
  static KaResBufPtr newItem(const T& value)
  {
    KaResBufPtr pItem = KaResBuf::newRb();
    KaDimInfoResBufValidator(value, pItem.get(), xdata_codes());
    return pItem;
  }
};

#endif
