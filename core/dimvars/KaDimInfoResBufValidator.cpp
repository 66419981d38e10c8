/*
 * Fills a result buffer item with one dimension value. The type of the value picks the
 * constructor, which picks a position in the caller's code table, so the same constructors serve
 * extended data and DXF groups. The code is set before the value.
 */
#include "KaDimInfoResBufValidator.h"

namespace
{
const int kXData[5] = {1000, 1005, 1040, 1070, 1090};
const int kDxf[5] = {1, 340, 40, 70, 90};

// The common end of the small integer, boolean, lineweight and colour constructors, all stored
// under the code at position 3.
void integer(KaResBuf* pItem, const int (&codes)[5], KaInt16 value)
{
  pItem->setRestype(codes[3]);
  pItem->setInt16(value);
}
} // namespace

KaDimInfoResBufValidator::Codes KaDimInfoResBufValidator::xdata_codes()
{
  return kXData;
}

KaDimInfoResBufValidator::Codes KaDimInfoResBufValidator::dxf_codes()
{
  return kDxf;
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(const KaString& value, KaResBuf* pItem, Codes codes)
{
  pItem->setRestype(codes[0]);
  pItem->setString(value);
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(const KaDbHardPointerId& value, KaResBuf* pItem, Codes codes)
{
  pItem->setRestype(codes[1]);
  // A null id is written as a default handle and is not asked for its own.
  pItem->setHandle(value.isNull() ? KaDbHandle() : value.getNonForwardedHandle());
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(double value, KaResBuf* pItem, Codes codes)
{
  pItem->setRestype(codes[2]);
  pItem->setDouble(value);
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(bool value, KaResBuf* pItem, Codes codes)
{
  integer(pItem, codes, value ? 1 : 0);
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(KaUInt8 value, KaResBuf* pItem, Codes codes)
{
  integer(pItem, codes, value);
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(KaUInt16 value, KaResBuf* pItem, Codes codes)
{
  // The bits are kept but the sign may change: 40000 is stored as -25536.
  integer(pItem, codes, static_cast<KaInt16>(value));
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(KaInt16 value, KaResBuf* pItem, Codes codes)
{
  integer(pItem, codes, value);
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(KaDb::LineWeight value, KaResBuf* pItem, Codes codes)
{
  integer(pItem, codes, static_cast<KaInt16>(value));
}

KaDimInfoResBufValidator::KaDimInfoResBufValidator(const KaCmColor& value, KaResBuf* pItem, Codes codes)
{
  integer(pItem, codes, static_cast<KaInt16>(value.colorIndex()));
}
