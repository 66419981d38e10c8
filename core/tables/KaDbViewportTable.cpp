/*
 * Finds and reorders the active viewport, deletes whole configurations, and carries newer view
 * properties through older DWG versions. On saving, decomposeObject puts pairs of marker and value
 * into a round-trip xrecord; on loading, composeForLoad rebuilds the same markers from each
 * record's corners, fills the records and cuts the used pairs out of the chain. Both directions
 * walk one property table, so its names and group codes are the format they share. A sun also
 * changes owner on the way, from record to xrecord and back.
 */
#include "KaDbViewportTable.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymUtil.h"
#include "KaDbViewportTableImpl.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaRxInit.h"

#include <algorithm>
#include <set>
#include <string>

// Registered under the plain symbol table, as the VIEW table is.
KA_DB_DEFINE_FIXED_MEMBERS(KaDbViewportTable, KaDbSymbolTable, 64);

namespace
{
const wchar_t kRoundTripKey[] = L"ACAD_XREC_ROUNDTRIP";

// The properties of 2007 a viewport keeps per configuration in older files, in file order.
enum class Prop
{
  kBackground,
  kVisualStyle,
  kGridDisplay,
  kGridMajor,
  kDefaultLighting,
  kDefaultLightingType,
  kBrightness,
  kContrast,
  kSun
};

struct PropRow
{
  Prop prop;
  const wchar_t* name;
  int group;
};

// The name completes the marker after the corner key, and the group is the type a value must have
// to be taken on loading. decomposeObject writes its group codes as literals, so they must agree
// with this column. A new row needs a case in both switches.
const PropRow kProps[] = {
    {Prop::kBackground, L"BACKGROUND", 330},
    {Prop::kVisualStyle, L"VISUALSTYLE", 340},
    {Prop::kGridDisplay, L"GRIDDISPLAY", 70},
    {Prop::kGridMajor, L"GRIDMAJOR", 70},
    {Prop::kDefaultLighting, L"DEFAULTLIGHTING", 280},
    {Prop::kDefaultLightingType, L"DEFAULTLIGHTINGTYPE", 70},
    {Prop::kBrightness, L"BRIGHTNESS", 141},
    {Prop::kContrast, L"CONTRAST", 142},
    {Prop::kSun, L"SUNID", 360},
};

// Keeps ids that are null or no longer lead to an object from being written as sections.
bool opens(const KaDbObjectId& id)
{
  return !id.isNull() && !id.openObject(KaDb::kForRead).isNull();
}

// A sun of the class that models it. A sun carried as read keeps its owner in its own data, so it cannot
// move between the record and the round-trip xrecord: its section stays where it is.
bool isModelledSun(const KaDbObject* pSun)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  // The class is found by name at run time. When there is no class dictionary or no such entry,
  // every sun counts as not modelled.
  const auto* pClass = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbSun")).get()) : nullptr;
  return pSun && pClass && pSun->isKindOf(pClass);
}
} // namespace

KaDbViewportTableImpl* KaDbViewportTableImpl::getImpl(const KaDbViewportTable* pTable)
{
  return static_cast<KaDbViewportTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbViewportTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbViewportTableRecord::desc());
}

KaString KaDbViewportTableImpl::cornerKey(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight)
{
  KaString key;
  // Three decimals are kept for each coordinate: corners (0, 0) and (0.5, 1) give
  // VTR_0.000_0.000_0.500_1.000_. Saving and loading must format alike, because the sections are
  // found by comparing this text.
  key.format(L"VTR_%04.3f_%04.3f_%04.3f_%04.3f_", lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y);
  // The key does not depend on the locale's decimal sign.
  std::wstring text(key.c_str());
  std::replace(text.begin(), text.end(), L',', L'.');
  return KaString(text.c_str());
}

bool KaDbViewportTableImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool deeper = KaDbAbstractViewTableImpl::decomposeObject(pObject, saveType, version);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Sections are made for R14 to 2004 only, and only while the host's SAVEROUNDTRIP is on. Without
  // a database there is no host, and the base class's result is returned alone.
  if (version < KaDb::kDHL_R14 || version > KaDb::kDHL_2004 || !pHost || !pHost->getSAVEROUNDTRIP())
    return deeper;
  KaResBufPtr pHead, pTail;
  // Links a buffer to the end of the chain. The first call sets both head and tail, so setNext
  // never meets a null tail.
  const auto add = [&](const KaResBufPtr& p) {
    if (pHead.isNull())
      pHead = p;
    else
      pTail->setNext(p.get());
    pTail = p;
  };
  KaSmartPtr<KaDbXrecord> pRec;
  std::set<std::wstring> seen;
  for (const KaDbObjectId& id : items())
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
      continue;
    const KaDbViewportTableRecordImpl* p = KaDbViewportTableRecordImpl::getImpl(pRecord.get());
    const KaString key = cornerKey(p->m_lowerLeft, p->m_upperRight);
    // The first viewport of given corners speaks for them.
    if (!seen.insert(key.c_str()).second)
      continue;
    for (const PropRow& row : kProps)
    {
      KaResBufPtr pValue;
      switch (row.prop)
      {
      case Prop::kBackground:
        if (opens(p->m_backgroundId))
          pValue = KaResBuf::newRb(330, KaDbObjectId(p->m_backgroundId));
        break;
      case Prop::kVisualStyle:
        if (opens(p->m_visualStyleId))
          pValue = KaResBuf::newRb(340, KaDbObjectId(p->m_visualStyleId));
        break;
      case Prop::kGridDisplay:
        pValue = KaResBuf::newRb(70, static_cast<KaUInt16>(p->m_gridFlags));
        break;
      case Prop::kGridMajor:
        pValue = KaResBuf::newRb(70, p->m_gridMajor);
        break;
      case Prop::kDefaultLighting:
        pValue = KaResBuf::newRb(280, static_cast<KaInt8>(p->m_defaultLightingOn ? 1 : 0));
        break;
      case Prop::kDefaultLightingType:
        pValue = KaResBuf::newRb(70, static_cast<KaUInt16>(p->m_defaultLightingType));
        break;
      case Prop::kBrightness:
        pValue = KaResBuf::newRb(141, p->m_brightness);
        break;
      case Prop::kContrast:
        pValue = KaResBuf::newRb(142, p->m_contrast);
        break;
      case Prop::kSun:
        // The sun is opened for write because its owner changes below. A null or dangling id gives
        // no object and so no section.
        if (KaDbObjectPtr pSun = KaDbObjectId(p->m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
        {
          if (!isModelledSun(pSun.get()))
          {
            // Leaving the switch here keeps pValue null, so no marker is written and the sun stays
            // with its record.
            KaDbAbstractViewTableRecordImpl::warnGroupsLeftOut(pRecord.get(), {361}, version);
            break;
          }
          pValue = KaResBuf::newRb(360, KaDbObjectId(p->m_sunId));
          // The xrecord is made early in this case, since the sun needs its object id as the new
          // owner before the chain is complete.
          if (pRec.isNull())
            pRec = pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
          pSun->setOwnerId(pRec->objectId());
        }
        break;
      }
      if (pValue.isNull())
        continue;
      // The marker goes directly before its value, because loading takes the buffer after the
      // marker as the value.
      add(KaResBuf::newRb(102, key + row.name));
      add(pValue);
    }
  }
  if (!pHead.isNull())
  {
    // A modelled sun may have created the xrecord already; it is reused then, so the sun's owner
    // is the xrecord that holds its section.
    if (pRec.isNull())
      pRec = pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
    pRec->appendRbChain(pHead.get());
  }
  return deeper;
}

void KaDbViewportTableImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbAbstractViewTableImpl::composeForLoad(pObject, saveType, version);
  const KaDbObjectId dictId = pObject->extensionDictionary();
  if (dictId.isNull())
    return;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbXrecord> pRec =
      pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                     : KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripKey), KaDb::kForWrite).get());
  if (pRec.isNull())
    return;
  // The loop below shortens this chain as sections are used. What is left is handed to
  // keepRoundTripRest at the end.
  KaResBufPtr pChain = pRec->rbChain(database());
  for (const KaDbObjectId& id : items())
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    if (pRecord.isNull())
      continue;
    KaDbViewportTableRecordImpl* p = KaDbViewportTableRecordImpl::getImpl(pRecord.get());
    const KaString key = cornerKey(p->m_lowerLeft, p->m_upperRight);
    for (const PropRow& row : kProps)
    {
      const KaString marker = key + row.name;
      KaResBufPtr pBefore, pFound;
      // pBefore trails one link behind q, so that the section found can be unlinked; it stays null
      // when the marker is the head of the chain.
      for (KaResBufPtr q = pChain; !q.isNull(); pBefore = q, q = q->next())
        if (q->restype() == 102 && q->getString() == marker)
        {
          pFound = q;
          break;
        }
      if (pFound.isNull())
        continue;
      KaResBufPtr pValue = pFound->next();
      // For a sun that is not modelled, marker and value both stay in the chain and the record's
      // sun id is left alone.
      if (row.prop == Prop::kSun && !pValue.isNull() && pValue->restype() == row.group &&
          !isModelledSun(pValue->getObjectId(database()).openObject(KaDb::kForRead).get()))
        continue;
      const bool taken = !pValue.isNull() && pValue->restype() == row.group;
      if (taken)
        switch (row.prop)
        {
        case Prop::kBackground:
          p->m_backgroundId = pValue->getObjectId(database());
          break;
        case Prop::kVisualStyle:
          p->m_visualStyleId = pValue->getObjectId(database());
          break;
        case Prop::kGridDisplay:
          p->m_gridFlags = static_cast<KaUInt16>(pValue->getInt16());
          break;
        case Prop::kGridMajor:
          p->m_gridMajor = pValue->getInt16();
          break;
        case Prop::kDefaultLighting:
          p->m_defaultLightingOn = pValue->getInt8() != 0;
          break;
        case Prop::kDefaultLightingType:
          // The stored type is one byte, so only the low byte of the 16-bit value is kept: 0x0102
          // would give 2.
          p->m_defaultLightingType = static_cast<KaUInt8>(pValue->getInt16() & 0xFF);
          break;
        case Prop::kBrightness:
          p->m_brightness = pValue->getDouble();
          break;
        case Prop::kContrast:
          p->m_contrast = pValue->getDouble();
          break;
        case Prop::kSun:
          p->m_sunId = pValue->getObjectId(database());
          // Undoes the change of owner made on saving: the sun belongs to the viewport record
          // again.
          if (KaDbObjectPtr pSun = KaDbObjectId(p->m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
            pSun->setOwnerId(id);
          break;
        }
      // With a chain A, marker, value, B, a taken value leaves A, B. A value of another group is
      // not consumed, so only the marker goes and A, value, B remain.
      KaResBufPtr pAfter = taken ? pValue->next() : pValue;
      if (pBefore.isNull())
        pChain = pAfter;
      else
        pBefore->setNext(pAfter.get());
    }
  }
  KaDbAbstractViewTableRecordImpl::keepRoundTripRest(pObject, pDict, pRec, pChain.get(), database());
}

KaDbViewportTable::KaDbViewportTable() : KaDbAbstractViewTable(new KaDbViewportTableImpl) {}

KaDbViewportTable::KaDbViewportTable(KaDbViewportTableImpl* pImpl) : KaDbAbstractViewTable(pImpl) {}

KaDbObjectId KaDbViewportTable::getActiveViewportId() const
{
  assertReadEnabled();
  for (const KaDbObjectId& id : KaDbViewportTableImpl::getImpl(this)->items())
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pRecord.isNull() && KaDbSymUtil::isViewportActiveName(pRecord->getName()))
      return id;
  }
  return KaDbObjectId();
}

void KaDbViewportTable::SetActiveViewport(const KaDbObjectId& id)
{
  // Nothing is touched when the viewport is active already. A null id also returns here when the
  // table has no active viewport; otherwise it throws below.
  if (id == getActiveViewportId())
    return;
  KaDbViewportTableImpl* pImpl = KaDbViewportTableImpl::getImpl(this);
  if (id.isNull() || pImpl->getIndexById(id) < 0)
    throw KaError(eKeyNotFound);
  KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  if (pRecord.isNull())
    throw KaError(eNotThatKindOfClass);
  assertWriteEnabled();
  pImpl->makeRecordFirst(id);
}

void KaDbViewportTable::DeleteConfiguration(const KaString& name)
{
  assertWriteEnabled();
  KaDbViewportTableImpl* pImpl = KaDbViewportTableImpl::getImpl(this);
  KaDbObjectId id = pImpl->getRecordAt(name, false);
  if (id.isNull())
    throw KaError(eKeyNotFound, name);
  // The name is looked up again after each erase, which relies on getRecordAt passing over erased
  // records. The lookup before the loop is separate so that an unknown name throws, while running
  // out of records just ends the loop.
  for (; !id.isNull(); id = pImpl->getRecordAt(name, false))
  {
    KaDbObjectPtr pRecord = id.safeOpenObject(KaDb::kForWrite);
    pRecord->erase(true);
  }
}
