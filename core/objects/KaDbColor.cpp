/*
 * Stores a named colour and files it through one step table, kSteps, that serves DWG and DXF
 * alike. The four field-filing methods check the open state and hand over to the described filing,
 * which calls the small custom functions above the table. For DWG saves to the 2000 format or
 * older, decomposeObject writes the colour into the "ACAD" extended data, and composeForLoad takes
 * it back into m_color and cuts it out again. Those two must agree on the order of the section:
 * marker, index, value, key.
 */
#include "KaDbColor.h"

#include "KaDbClassDescription.h"
#include "KaDbColorImpl.h"
#include "KaDbDescribedFiling.h"
#include "KaDbHostAppServices.h"
#include "KaDbDatabase.h"
#include "KaViVezaClassTable.h"

namespace
{
KaResult dwgInColor(KaDbColor* pColor, KaDbDwgFiler* pFiler)
{
  KaDbColorImpl::getImpl(pColor)->m_color.dwgIn(pFiler);
  return eOk;
}

void dwgOutColor(const KaDbColor* pColor, KaDbDwgFiler* pFiler)
{
  KaDbColorImpl::getImpl(pColor)->m_color.dwgOut(pFiler);
}

// The marker alone makes the colour by layer; the groups after it, where there are any, say more.
KaResult dxfInColor(KaDbColor* pColor, KaDbDxfFiler* pFiler)
{
  KaCmColor& color = KaDbColorImpl::getImpl(pColor)->m_color;
  color.setColorMethod(KaCmEntityColor::kByLayer);
  // With no groups of its own left the object stays by layer, and dxfIn is not asked to read what
  // belongs to its extended data or to the next object.
  if (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
    color.dxfIn(pFiler, 0, true);
  return eOk;
}

void dxfOutColor(const KaDbColor* pColor, KaDbDxfFiler* pFiler)
{
  KaDbColorImpl::getImpl(pColor)->m_color.dxfOut(pFiler, 0);
}
} // namespace

// The colour is one value of its own form in each filer; 2000 DXF has only the marker (the colour
// travels in extended data there, see decomposeObject).
template <>
struct KaDbClassDescription<KaDbColor>
{
  using Base = KaDbObject;
  using Impl = KaDbColorImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  // The first custom step has functions for DWG alone, the second for DXF alone. kDHL_2000 + 1
  // starts the second at the same border that decomposeObject tests with version > kDHL_2000.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbColor"), kaCustom<KaDbColor>("color", dwgInColor, dwgOutColor, nullptr, nullptr),
                 kaCustom<KaDbColor>("color groups", nullptr, nullptr, dxfInColor, dxfOutColor,
                                     kaFrom(KaDb::DwgVersion(KaDb::kDHL_2000 + 1))));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_RX_DEFINE_TABLE_MEMBERS(KaDbColor, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbColor), kKaRxObjAttach););

namespace
{
const wchar_t* const kMarker = L"DBColXD";
} // namespace

KaDbColorImpl* KaDbColorImpl::getImpl(const KaDbColor* pColor)
{
  return static_cast<KaDbColorImpl*>(KaDbObjectImpl::getImpl(pColor));
}

int KaDbColorImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbColor>(this, pFiler, groupCode, pData);
}

KaDbColor::KaDbColor() : KaDbObject(new KaDbColorImpl) {}

const KaCmColor& KaDbColor::cmColor() const
{
  assertReadEnabled();
  return KaDbColorImpl::getImpl(this)->m_color;
}

void KaDbColor::setColor(const KaCmColor& color)
{
  assertWriteEnabled(true, true);
  KaDbColorImpl::getImpl(this)->m_color = color;
}

KaCmEntityColor KaDbColor::entityColor() const
{
  return cmColor().entityColor();
}

KaResult KaDbColor::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbColor::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbColor::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbColor::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// Older versions: the colour in extended data

bool KaDbColorImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // Handed over to a replacement, the object has nothing more of its own to convert.
  const bool deeper = KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  if (!deeper || m_id.isNull())
    return deeper;
  if (saveType != KaDb::kDwg || version > KaDb::kDHL_2000)
    return true;
  KaResBufPtr pChain = pObject->xData(L"ACAD");
  if (pChain.isNull())
    pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBufPtr pSection = KaResBuf::newRb(1000, KaString(kMarker));
  // The index is derived from the colour and is not read back: composeForLoad checks its group
  // code but restores the colour from the 1071 value.
  KaResBufPtr pIndex = KaResBuf::newRb(
      1070, static_cast<KaInt16>(KaCmEntityColor::lookUpACI(m_color.red(), m_color.green(), m_color.blue())));
  KaResBufPtr pValue = KaResBuf::newRb(1071, static_cast<KaInt32>(m_color.color()));
  KaResBufPtr pKey = KaResBuf::newRb(1000, m_color.getDictionaryKey());
  // The key takes over the old tail before pChain is relinked below, or the values already stored
  // would be lost. "ACAD", a, b becomes "ACAD", marker, index, value, key, a, b.
  pKey->setNext(pChain->next().get());
  pValue->setNext(pKey.get());
  pIndex->setNext(pValue.get());
  pSection->setNext(pIndex.get());
  pChain->setNext(pSection.get());
  pObject->setXData(pChain.get());
  return true;
}

void KaDbColorImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  KaResBufPtr pChain = pObject->xData(L"ACAD");
  if (pChain.isNull())
    return;
  // pBefore trails one buffer behind pMarker, so that the section can be unlinked from a chain
  // that links forward.
  KaResBuf* pBefore = pChain.get();
  KaResBuf* pMarker = pBefore->next().get();
  while (pMarker && !(pMarker->restype() == 1000 && pMarker->getString() == kMarker))
  {
    pBefore = pMarker;
    pMarker = pMarker->next().get();
  }
  if (!pMarker)
    return;
  KaResBuf* pIndex = pMarker->next().get();
  KaResBuf* pValue = pIndex ? pIndex->next().get() : nullptr;
  KaResBuf* pKey = pValue ? pValue->next().get() : nullptr;
  if (!pIndex || pIndex->restype() != 1070 || !pValue || pValue->restype() != 1071 || !pKey ||
      pKey->restype() != 1000)
  {
    // A cut or foreign section: nothing is read past it and the extended data stays as it is.
    KaDbDatabase* pDb = pObject->database();
    if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
      pHost->warning(eInvalidResBuf, pObject->objectId());
    return;
  }
  // The cast undoes the signed one made on saving: 0xC2FF0000 is filed as -1023475712 and comes
  // back as 0xC2FF0000.
  m_color.setColor(static_cast<KaUInt32>(pValue->getInt32()));
  m_color.setNamesFromDictionaryKey(pKey->getString());
  // Four buffers leave the chain, marker to key; whatever follows the key is linked to pBefore and
  // survives.
  pBefore->setNext(pKey->next().get());
  pObject->setXData(pChain.get());
}
