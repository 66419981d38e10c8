/*
 * Keeps an xrecord's items as one encoded byte block and turns that block into buffer chains and
 * back. Reading and writing go through cursors from newCursor, whose class follows the block's
 * layout: decode walks one from the start, append writes through one at the end, and transcoded
 * pairs a reader with a writer. Before a save, decomposeObject checks the decoded group codes
 * against the target version and keeps the record, erases it or hands it over to a proxy.
 */
#include "KaDbXrecordImpl.h"
#include "KaDbXrecordIteratorImpl.h"
#include "KaDbXrecordR21IteratorImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaDbDatabase.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbObjectNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaDbObject.h"
#include "KaDbDictionary.h"
#include "KaDbStub.h"

std::unique_ptr<KaDbXrecordIteratorImpl> KaDbXrecordImpl::newCursor(KaBinaryData* pBlock, bool oldLayout, bool atEnd)
{
  std::unique_ptr<KaDbXrecordIteratorImpl> p(oldLayout ? new KaDbXrecordIteratorImpl : new KaDbXrecordR21IteratorImpl);
  // The range is left open instead of ending at the block's present size, so items appended
  // through the cursor still lie inside it.
  p->init(pBlock, 0, 0xFFFFFFFFu);
  if (atEnd)
    p->m_position = static_cast<KaUInt32>(pBlock->size());
  return p;
}

std::unique_ptr<KaDbXrecordIteratorImpl> KaDbXrecordImpl::newCursor(bool atEnd) const
{
  // Cursors only write through appends of a record open for write.
  return newCursor(const_cast<KaBinaryData*>(&m_data), m_oldLayout, atEnd);
}

KaResBufPtr KaDbXrecordImpl::decode(KaResult* pResult) const
{
  KaResBufPtr pFirst, pLast;
  auto pCursor = newCursor();
  try
  {
    for (; !pCursor->done(); pCursor->next())
    {
      KaResBufPtr pRb = pCursor->getCurResbuf();
      if (pRb.isNull())
        throw KaError(eInvalidGroupCode);
      if (pLast.isNull())
        pFirst = pRb;
      else
        pLast->setNext(pRb.get());
      pLast = pRb;
    }
  }
  catch (const KaError& e)
  {
    if (!pResult)
      throw;
    *pResult = e.code();
    return pFirst;
  }
  if (pResult)
    *pResult = eOk;
  return pFirst;
}

KaResult KaDbXrecordImpl::append(const KaResBuf* pChain)
{
  auto pCursor = newCursor(true);
  // This first pass only measures, so a value that valueSize refuses throws while the block is
  // still unchanged. The sum has 64 bits because it must be able to pass the 32-bit limit tested
  // below.
  KaUInt64 total = m_data.size();
  for (const KaResBuf* p = pChain; p; p = p->next().get())
    if (p->restype() != 5000)
      total += 2 + pCursor->valueSize(p);
  if (total > 0xFFFFFFFFu)
    throw KaError(eInvalidInput, KaString(L"xrecord data too long"));
  m_data.reserve(static_cast<KaUInt32>(total));
  KaResult res = eOk;
  for (const KaResBuf* p = pChain; p; p = p->next().get())
  {
    const int code = p->restype();
    if (code == 5000)
      continue;
    // Codes below zero are read back unsigned, so they could never be decoded again.
    if (code < 0 || KaDbXrecordIteratorImpl::itemType(code) == KaDxfCode::kNone)
    {
      // The failure is remembered but the loop goes on, so later items of the chain are still
      // appended.
      res = eInvalidGroupCode;
      continue;
    }
    pCursor->writeResbuf(p);
    // Code 0 and codes above 4999 that have a value type are stored all the same; only the result
    // reports them.
    if (code == 0 || code > 4999)
      res = eInvalidGroupCode;
  }
  return res;
}

KaBinaryData KaDbXrecordImpl::transcoded(bool toOldLayout) const
{
  KaBinaryData out;
  auto pRead = newCursor();
  // The writer starts at the end of an empty block, which is position 0. A value too long for the
  // target layout's length field throws in writeResbuf and ends the copy there, as an undecodable
  // item does.
  auto pWrite = newCursor(&out, toOldLayout, true);
  try
  {
    for (; !pRead->done(); pRead->next())
    {
      KaResBufPtr pRb = pRead->getCurResbuf();
      if (pRb.isNull())
        break;
      pWrite->writeResbuf(pRb.get());
    }
  }
  catch (const KaError&)
  {
    // What decodes is kept; the rest cannot be carried over.
  }
  return out;
}

bool KaDbXrecordImpl::isLayerState() const
{
  KaDbStub* pStub = m_id;
  const KaDbObjectId ownerId = pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
  if (ownerId.isNull())
    return false;
  try
  {
    KaSmartPtr<KaDbDictionary> pStates = KaDbDictionary::cast(ownerId.openObject(KaDb::kForRead).get());
    if (pStates.isNull())
      return false;
    // The dictionary is recognised by the name its own owner files it under, so both levels have
    // to be opened.
    KaSmartPtr<KaDbDictionary> pOwner = KaDbDictionary::cast(pStates->ownerId().openObject(KaDb::kForRead).get());
    return !pOwner.isNull() && pOwner->nameAt(ownerId) == KaString(L"ACAD_LAYERSTATES");
  }
  catch (const KaError&)
  {
    return false; // an owner that does not open is no layer-state dictionary
  }
}

bool KaDbXrecordImpl::codesFitDxfVersion(KaDb::DwgVersion version) const
{
  KaResult res = eOk;
  KaResBufPtr pChain = decode(&res);
  // A block that does not decode to its end counts as unfit, because the codes after the failure
  // are unknown.
  if (res != eOk)
    return false;
  for (KaResBuf* p = pChain.get(); p; p = p->next().get())
  {
    const int code = p->restype();
    // Codes 160 to 169 fail whatever version is asked for. As examples of the later tests, 290
    // fails for R14 but passes for 2000, while 440 fails for R14 and passes for 2000 only in a
    // layer state.
    if (code >= 160 && code <= 169)
      return false;
    if (version <= KaDb::kDHL_R14 && ((code >= 290 && code <= 299) || (code >= 370 && code <= 998)))
      return false;
    // isLayerState opens other objects, so it is asked last, when a code depends on it.
    if (version == KaDb::kDHL_2000 && leftOutOfDxf2000LayerState(code) && !isLayerState())
      return false;
  }
  return true;
}

bool KaDbXrecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Erasing for an older version loses the record's data: the file's log must say so.
  auto leaveOut = [&](const wchar_t* why) {
    if (pHost)
      pHost->warning(kaDbGetWarningName(m_id) + L": left out, " + (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") +
                     KaDb::DwgVersionToStr(version) + why);
    pObject->erase();
    return false;
  };
  if (version <= KaDb::kDHL_R12)
    return leaveOut(L" cannot hold it");
  if (saveType != KaDb::kDwg && version == KaDb::kDHL_2000 && pHost && isLayerState())
  {
    KaResult res = eOk;
    KaResBufPtr pChain = decode(&res);
    for (KaResBuf* p = pChain.get(); p; p = p->next().get())
      if (leftOutOfDxf2000LayerState(p->restype()))
      {
        pHost->warning(kaDbGetWarningName(m_id) + L": layer state, its layers' transparency left out, DXF " +
                       KaDb::DwgVersionToStr(version) + L" cannot hold it");
        break;
      }
  }
  // A DWG file later than R12 takes the record as it is; the codes are examined just for DXF up to
  // 2007.
  if (saveType == KaDb::kDwg || version > KaDb::kDHL_2007 || codesFitDxfVersion(version))
    return true;
  if (!pHost || !pHost->getSAVEROUNDTRIP())
    return leaveOut(L" cannot hold its group codes and SAVEROUNDTRIP is off");
  // The id is copied before the handover puts the proxy in this object's place. From then on the
  // proxy is reached through the id, and its own decomposeObject gives the answer.
  const KaDbObjectId id = m_id;
  KaSmartPtr<KaDbObject> pProxy = KaDbIOModule::load()->objectToProxy(pObject, version, KaDb::kMReleaseCurrent);
  if (pProxy.isNull())
    throw KaError(eNullObjectPointer, KaString(L"proxy of an xrecord"));
  pObject->handOverTo(pProxy.get(), true, true);
  KaSmartPtr<KaDbObject> pNew = id.safeOpenObject(KaDb::kForWrite);
  return KaDbObjectImpl::getImpl(pNew.get())->decomposeObject(pNew.get(), saveType, version);
}
