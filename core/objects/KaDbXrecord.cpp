/*
 * Stores a list of typed values as one encoded byte block and files it to DWG and DXF. Callers see
 * the values as a KaResBuf chain: the impl's decode builds it from the block and its append
 * encodes it back. In filing, the steps listed in KaDbClassDescription run in order, with the data
 * as a custom step that writes either the raw block or item by item, depending on the filer and
 * the translate switch. The block has an old and a later layout, and m_oldLayout has to match the
 * bytes in m_data at all times.
 */
#include "KaDbXrecord.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbXrecordImpl.h"
#include "KaDbXrecordIteratorImpl.h"
#include "KaDxfCode.h"
#include "KaResBufFiling.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace
{
constexpr int kXrecordType = 79;
// Versions below this use the old block layout: 25 files the old one, 26 the later one.
constexpr int kFirstWideVersion = 26;
// A string of up to 2047 characters goes to a DXF file whole; a longer one is cut into pieces of
// 255.
constexpr int kMaxDxfString = 2047;
constexpr int kDxfPiece = 255;

// Bytes left in a binary filer, when it can tell; otherwise none are trusted beyond a block.
KaUInt64 bytesLeft(KaDbDwgFiler* pFiler)
{
  // Measures by seeking to the end and back to where the filer stood. A filer that throws on this
  // gets the fixed allowance below.
  try
  {
    const KaUInt64 here = pFiler->tell();
    pFiler->seek(0, KaDb::kSeekFromEnd);
    const KaUInt64 end = pFiler->tell();
    pFiler->seek(static_cast<KaInt64>(here), KaDb::kSeekFromStart);
    // The comparison keeps the unsigned subtraction from wrapping when the position is at or past
    // the end.
    return end > here ? end - here : 0;
  }
  catch (const KaError&)
  {
    return 65535;
  }
}

// A file filer keeps narrow text in the drawing's code page, objects keep it in UTF-8: an old-layout block
// crossing between them has its text recoded. What follows damage in the block stays as it was.
void recodeOldBlock(KaBinaryData& block, const std::function<std::string(std::string_view)>& recode, int codePage)
{
  auto pCursor = KaDbXrecordImpl::newCursor(&block, true, false);
  try
  {
    pCursor->recodeText(recode, codePage);
  }
  catch (const KaError&)
  {
  }
}

// The form of the data follows the writer's translate switch, and a copy or a paged-in record starts with
// its own: the in-memory filers that read back what they wrote carry the switch ahead of the data, so the
// reader takes the writer's form (and the copy keeps the source's switch).
bool carriesXlateSwitch(int filerType)
{
  // dwgOutData and dwgInData both rely on this test, so the bool is read exactly where it was
  // written. If the two sides disagreed, everything after it would be read from the wrong
  // position.
  return filerType > KaDb::kBagFiler && filerType <= KaDb::kWblockCloneFiler && filerType != KaDb::kPurgeFiler &&
         filerType != KaDb::kIdFiler;
}

// Turns the handle held in an item into an id. The result is null without a database or for a null
// handle, and callers have to expect that: two of them skip the item, the purge branch writes the
// null id.
KaDbObjectId resolve(KaDbDatabase* pDb, const KaResBuf* pRb)
{
  if (!pDb)
    return KaDbObjectId();
  const KaDbHandle h = pRb->getHandle();
  return h.isNull() ? KaDbObjectId() : pDb->getKaDbObjectId(h, false);
}
} // namespace

static const KaRxClassBinding s_kaDbXrecordBinding(L"KaDbXrecord", nullptr, &KaDbXrecord::pseudoConstructor);

KaRxClass* KaDbXrecord::desc()
{
  // The slot can be null while the class is not loaded, which is why cast and createObject test
  // it.
  return g_kaDbRegistredDwgClasses[kXrecordType];
}

KaRxClass* KaDbXrecord::isA() const
{
  return desc();
}

KaRxObject* KaDbXrecord::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbXrecord, KaDbObject>(this, pClass);
}

KaRxObjectPtr KaDbXrecord::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbXrecord), kKaRxObjAttach);
}

KaSmartPtr<KaDbXrecord> KaDbXrecord::cast(const KaRxObject* pObject)
{
  if (!pObject || !desc())
    return KaSmartPtr<KaDbXrecord>();
  return KaSmartPtr<KaDbXrecord>(static_cast<KaDbXrecord*>(pObject->queryX(desc())), kKaRxObjAttach);
}

KaSmartPtr<KaDbXrecord> KaDbXrecord::createObject()
{
  if (!desc())
    throw KaError(eNotInitializedYet, KaString(L"KaDbXrecord is not loaded"));
  return KaSmartPtr<KaDbXrecord>(desc()->create());
}

KaDbXrecord::KaDbXrecord() : KaDbObject(new KaDbXrecordImpl) {}

KaDbXrecordImpl* KaDbXrecordImpl::getImpl(const KaDbXrecord* pXrec)
{
  return static_cast<KaDbXrecordImpl*>(KaDbObjectImpl::getImpl(pXrec));
}

KaDbXrecordImpl* KaDbXrecord::xrecImpl() const
{
  return static_cast<KaDbXrecordImpl*>(m_pImpl);
}

KaResBufPtr KaDbXrecord::rbChain(KaDbDatabase*, KaResult* pResult) const
{
  assertReadEnabled();
  return xrecImpl()->decode(pResult);
}

KaResult KaDbXrecord::setFromRbChain(const KaResBuf* pChain, KaDbDatabase*)
{
  assertWriteEnabled();
  KaDbXrecordImpl* pImpl = xrecImpl();
  // The old block is moved out, so append starts from an empty one and the chain replaces the
  // values instead of following them.
  KaBinaryData saved;
  std::swap(saved, pImpl->m_data);
  try
  {
    return pImpl->append(pChain);
  }
  catch (...)
  {
    // A refused chain leaves the record as it was.
    std::swap(saved, pImpl->m_data);
    throw;
  }
}

KaResult KaDbXrecord::appendRbChain(const KaResBuf* pChain, KaDbDatabase*)
{
  assertWriteEnabled();
  return xrecImpl()->append(pChain);
}

KaDbXrecordIteratorPtr KaDbXrecord::newIterator(KaDbDatabase*) const
{
  assertReadEnabled();
  // release hands the cursor over to the iterator object, which outlives this call.
  return KaRxObjectImpl<KaDbXrecordIterator>::createObject(xrecImpl()->newCursor().release());
}

int KaDbXrecord::mergeStyle() const
{
  assertReadEnabled();
  return xrecImpl()->mergeStyle();
}

void KaDbXrecord::setMergeStyle(KaDb::DuplicateRecordCloning style)
{
  assertWriteEnabled();
  xrecImpl()->setMergeStyle(style);
}

bool KaDbXrecord::isXlateReferences() const
{
  assertReadEnabled();
  return xrecImpl()->m_xlateReferences;
}

void KaDbXrecord::setXlateReferences(bool translate)
{
  assertWriteEnabled();
  xrecImpl()->m_xlateReferences = translate;
}

KaSmartPtr<KaDbXrecord> KaDbXrecord::open(KaDbObject* pOwner, const KaString& key, int flags,
                                          KaDb::DuplicateRecordCloning style)
{
  // A single key is a path of one, so the walk through inner dictionaries is skipped.
  return open(pOwner, std::vector<KaString>{key}, flags, style);
}

KaSmartPtr<KaDbXrecord> KaDbXrecord::open(KaDbObject* pOwner, const std::vector<KaString>& keys, int flags,
                                          KaDb::DuplicateRecordCloning style)
{
  if (!pOwner || keys.empty())
    throw KaError(eInvalidInput);
  // Only bit 0 counts: flags of 1 or 3 create what is missing, 2 does not.
  const bool create = (flags & 1) != 0;
  if (create)
    pOwner->createExtensionDictionary();
  const KaDbObjectId xdictId = pOwner->extensionDictionary();
  if (xdictId.isNull())
    return KaSmartPtr<KaDbXrecord>();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(xdictId.safeOpenObject(KaDb::kForRead).get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass);
  // Walks every key but the last, which names the record itself. For the path A, B, C the loop
  // opens dictionaries A and B, and C is looked up after it.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
  {
    KaDbObjectPtr pEntry = pDict->getAt(keys[i], KaDb::kForRead);
    KaDbDictionaryPtr pNext;
    if (pEntry.isNull())
    {
      if (!create)
        return KaSmartPtr<KaDbXrecord>();
      // Write access is requested only when an entry has to be added; following an existing path
      // needs no more than read access.
      pDict->upgradeOpen();
      pNext = KaDbDictionary::createObject();
      pDict->setAt(keys[i], pNext);
    }
    else
    {
      pNext = KaDbDictionary::cast(pEntry.get());
      // An entry of another class on the path is an error even when creating; it is never
      // replaced.
      if (pNext.isNull())
        throw KaError(eNotThatKindOfClass);
    }
    pDict = pNext;
  }
  KaDbObjectPtr pEntry = pDict->getAt(keys.back(), KaDb::kForWrite);
  if (!pEntry.isNull())
  {
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(pEntry.get());
    if (pRec.isNull())
      throw KaError(eNotThatKindOfClass);
    // An existing record keeps its own merge style; the style argument applies only to a record
    // created below.
    return pRec;
  }
  if (!create)
    return KaSmartPtr<KaDbXrecord>();
  if (!pDict->isWriteEnabled())
    pDict->upgradeOpen();
  KaSmartPtr<KaDbXrecord> pRec = createObject();
  pRec->setMergeStyle(style);
  pDict->setAt(keys.back(), pRec);
  return pRec;
}

void KaDbXrecord::reportReferences(KaDbDwgFiler* pFiler) const
{
  // The filer's database comes first, since the handles are to be looked up where the filing takes
  // place; the record's own is the fallback.
  KaDbDatabase* pDb = pFiler->database() ? pFiler->database() : database();
  KaResult res = eOk;
  for (KaResBufPtr p = xrecImpl()->decode(&res); !p.isNull(); p = p->next())
  {
    const int type = KaDbXrecordIteratorImpl::itemType(p->restype());
    // Only owned references are reported. Pointer items in the data are passed over, as are
    // ownership items whose handle resolves to nothing.
    if (type != KaDxfCode::kSoftOwnershipId && type != KaDxfCode::kHardOwnershipId)
      continue;
    const KaDbObjectId id = resolve(pDb, p.get());
    if (!id.isNull())
      pFiler->addReference(id, type == KaDxfCode::kSoftOwnershipId ? KaDb::kSoftOwnershipRef
                                                                   : KaDb::kHardOwnershipRef);
  }
}

// The merge style leads the record's groups in DXF and follows its data in DWG; the data itself, which may
// hold any group code, is a custom step that reads on from the marker (the common reading stops there, see
// KaDbXrecordImpl::dxfReadData), the merge style in front of it included.
template <>
struct KaDbClassDescription<KaDbXrecord>
{
  using Base = KaDbObject;
  using Impl = KaDbXrecordImpl;
  using ImplBase = KaDbObjectImpl;

  // Reads what dwgOutData wrote, in one of two forms: a counted byte block, or a run of single
  // items closed by type -1. The test that picks the form has to be the same in both methods. A
  // purge filer with the translate switch on reads no data, and the present block stays.
  static KaResult dwgInData(KaDbXrecord* pXrec, KaDbDwgFiler* pFiler)
  {
    KaDbXrecordImpl* pImpl = Impl::getImpl(pXrec);
    const KaDb::FilerType type = pFiler->filerType();
    const int version = pFiler->dwgVersion();
    if (carriesXlateSwitch(type))
      pImpl->m_xlateReferences = pFiler->rdBool();
    const bool xlate = pImpl->m_xlateReferences;
    if (type <= KaDb::kBagFiler || !xlate)
    {
      const KaInt32 count = pFiler->rdInt32();
      // A damaged count must not make us reserve more than the stream still holds.
      if (count < 0 || static_cast<KaUInt64>(count) > bytesLeft(pFiler))
        throw KaError(eInvalidInput, KaString(L"xrecord byte count"));
      KaBinaryData bytes;
      bytes.resize(static_cast<KaUInt32>(count));
      // A count of 0 is valid: nothing is read and the record becomes empty.
      if (count)
        pFiler->rdBytes(bytes.asArrayPtr(), static_cast<KaUInt32>(count));
      pImpl->m_data = std::move(bytes);
      pImpl->m_oldLayout = version < kFirstWideVersion;
      // Blocks from old files are brought to the later layout in memory. Other filers keep the
      // layout as read, with m_oldLayout telling which it is.
      if (type == KaDb::kFileFiler && pImpl->m_oldLayout)
      {
        // Text is recoded before the block is decoded, because the decoded strings are taken as
        // UTF-8. A negative code page means there is nothing to recode.
        if (pFiler->narrowTextCodePage() >= 0)
        {
          KaRxSystemServices* pSys = karxSystemServices();
          recodeOldBlock(
              pImpl->m_data, [pFiler](std::string_view text) { return pFiler->narrowTextIn(text); },
              pSys ? pSys->systemCodePage() : 0);
        }
        // A block that does not decode completely stays in the old layout byte for byte, so no
        // items are lost by converting only part of it.
        KaResult decoded = eOk;
        KaResBufPtr pChain = pImpl->decode(&decoded);
        if (decoded == eOk)
        {
          KaBinaryData saved = pImpl->m_data;
          // Cleared before append so that the items are encoded in the later layout; the handler
          // below restores block and flag together.
          pImpl->m_oldLayout = false;
          pImpl->m_data.clear();
          try
          {
            pImpl->append(pChain.get());
          }
          catch (const KaError&)
          {
            // Items that cannot take the later layout keep the block as it was read.
            pImpl->m_data = std::move(saved);
            pImpl->m_oldLayout = true;
          }
        }
      }
    }
    else if (type != KaDb::kPurgeFiler)
    {
      KaResBufPtr pFirst, pLast;
      // The item of type -1 is the end mark written by dwgOutData and does not join the chain.
      // pLast holds the tail, so each item is linked without walking the list.
      for (KaResBufPtr p = readResBuf(pFiler); !p.isNull() && p->restype() != -1; p = readResBuf(pFiler))
      {
        if (pLast.isNull())
          pFirst = p;
        else
          pLast->setNext(p.get());
        pLast = p;
      }
      pImpl->m_data.clear();
      pImpl->append(pFirst.get());
    }
    // Versions below 22 have no merge style in the stream, as kMergeStyleGate says, so it is set
    // here. From 22 on, a later step reads it.
    if (version < 22)
      pImpl->setMergeStyle(KaDb::kDrcIgnore);
    return eOk;
  }

  // Files the data as a block when the filer type is at most kBagFiler or the switch is off.
  // Otherwise a purge filer gets ids only, and other filers get the items one by one.
  static void dwgOutData(const KaDbXrecord* pXrec, KaDbDwgFiler* pFiler)
  {
    const KaDbXrecordImpl* pImpl = Impl::getImpl(pXrec);
    const KaDb::FilerType type = pFiler->filerType();
    const int version = pFiler->dwgVersion();
    if (type == KaDb::kFileFiler)
      pXrec->reportReferences(pFiler);
    const bool xlate = pImpl->m_xlateReferences;
    if (carriesXlateSwitch(type))
      pFiler->wrBool(xlate);
    if (type <= KaDb::kBagFiler || !xlate)
    {
      const bool wantOld = version < kFirstWideVersion;
      // -1 means no recoding: only old-layout text going to a file is put into the drawing's code
      // page.
      const int codePage = wantOld && type == KaDb::kFileFiler ? pFiler->narrowTextCodePage() : -1;
      KaBinaryData other;
      const KaBinaryData* pBlock = &pImpl->m_data;
      // A copy is made when the layout differs or text has to be recoded, even if the layout
      // already fits, because recoding changes the block in place and the record must stay
      // untouched. For version 25 and a record in the later layout, transcoded(true) makes that
      // copy. In all other cases the record's own block is written directly.
      if (wantOld != pImpl->m_oldLayout || codePage >= 0)
      {
        other = wantOld != pImpl->m_oldLayout ? pImpl->transcoded(wantOld) : pImpl->m_data;
        pBlock = &other;
      }
      if (codePage >= 0)
        recodeOldBlock(other, [pFiler](std::string_view text) { return pFiler->narrowTextOut(text); }, codePage);
      // The size is taken after recoding, which can change the length of the text.
      pFiler->wrInt32(static_cast<KaInt32>(pBlock->size()));
      pFiler->wrBytes(pBlock->data(), static_cast<KaUInt32>(pBlock->size()));
    }
    else if (type == KaDb::kPurgeFiler)
    {
      KaDbDatabase* pDb = pFiler->database() ? pFiler->database() : pXrec->database();
      KaResult res = eOk;
      for (KaResBufPtr p = pImpl->decode(&res); !p.isNull(); p = p->next())
      {
        // Ownership ids and hard pointers are written bare, with no count or end mark; items of
        // any other kind are left out.
        switch (KaDbXrecordIteratorImpl::itemType(p->restype()))
        {
        case KaDxfCode::kSoftOwnershipId:
          pFiler->wrSoftOwnershipId(resolve(pDb, p.get()));
          break;
        case KaDxfCode::kHardOwnershipId:
          pFiler->wrHardOwnershipId(resolve(pDb, p.get()));
          break;
        case KaDxfCode::kHardPointerId:
          pFiler->wrHardPointerId(resolve(pDb, p.get()));
          break;
        default:
          break;
        }
      }
    }
    else
    {
      for (KaResBufPtr p = pImpl->decode(nullptr); !p.isNull(); p = p->next())
        writeResBuf(pFiler, p.get());
      // Closes the list, since no count precedes it; dwgInData stops at this type.
      KaResBufPtr pEnd = KaResBuf::newRb(-1);
      writeResBuf(pFiler, pEnd.get());
    }
  }

  static KaResult dxfInData(KaDbXrecord* pXrec, KaDbDxfFiler* pFiler)
  {
    KaDbXrecordImpl* pImpl = Impl::getImpl(pXrec);
    if (pFiler->dwgVersion() > 21 && !pFiler->atEOF() && !pFiler->atEndOfObject())
    {
      // In version 22 and later, a leading group 280 is the merge style. The cast through KaUInt8
      // keeps the value from being negative: a byte read as -1 becomes 255.
      if (pFiler->nextItem() == 280)
        pImpl->setMergeStyle(static_cast<KaUInt8>(pFiler->rdInt8()));
      else
      {
        // Any other group already belongs to the data, so it goes back to be read as the first
        // item below.
        pFiler->pushBackItem();
        pImpl->setMergeStyle(KaDb::kDrcIgnore);
      }
    }
    pImpl->m_data.clear();
    pImpl->m_oldLayout = false;
    KaResBufPtr pFirst, pLast;
    // Stops ahead of the extended data, which would otherwise be taken in as values of the record.
    while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
      KaResBufPtr p = pFiler->nextRb();
      if (pLast.isNull())
        pFirst = p;
      else
        pLast->setNext(p.get());
      pLast = p;
    }
    return pImpl->append(pFirst.get());
  }

  static void dxfOutData(const KaDbXrecord* pXrec, KaDbDxfFiler* pFiler)
  {
    const KaDbXrecordImpl* pImpl = Impl::getImpl(pXrec);
    KaDbDatabase* pDb = pFiler->database() ? pFiler->database() : pXrec->database();
    const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
    // A layer state written to a 2000 DXF leaves out what that version cannot hold (the save names it).
    const bool layerStateOf2000 = fileFiler && pFiler->dwgVersion() == KaDb::kDHL_2000 && pImpl->isLayerState();
    // Limits the warning to one for each record, however many long strings it holds.
    bool warned = false;
    KaResult res = eOk;
    for (KaResBufPtr p = pImpl->decode(&res); !p.isNull(); p = p->next())
    {
      const int code = p->restype();
      if (layerStateOf2000 && KaDbXrecordImpl::leftOutOfDxf2000LayerState(code))
        continue;
      const int type = KaDbXrecordIteratorImpl::itemType(code);
      if (type == KaDxfCode::kString && fileFiler && p->getString().getLength() > kMaxDxfString)
      {
        if (!warned && pDb && pDb->appServices())
          pDb->appServices()->warning(eStringTooLong, pXrec->objectId());
        warned = true;
        const KaString& text = p->getString();
        // Each piece repeats the group code of the item. A string of 2048 characters gives eight
        // pieces of 255 and a ninth of 8.
        for (int at = 0; at < text.getLength(); at += kDxfPiece)
          pFiler->wrString(code, text.mid(at, kDxfPiece));
        continue;
      }
      // An ownership item that resolves to no object is left out of the output; pointer items are
      // written without this check.
      if ((type == KaDxfCode::kSoftOwnershipId || type == KaDxfCode::kHardOwnershipId) && resolve(pDb, p.get()).isNull())
        continue;
      pFiler->writeRb(p.get());
    }
  }

  // A merge style read from DWG keeps its low bits only; a file reports the references of its data.
  static KaResult dwgInEnd(KaDbXrecord* pXrec, KaDbDwgFiler* pFiler)
  {
    // Runs as the last step because it needs both the data and the merge style already read.
    // Passing the member through its own setter is what trims the raw value the field step stored.
    KaDbXrecordImpl* pImpl = Impl::getImpl(pXrec);
    pImpl->setMergeStyle(pImpl->m_mergeStyle);
    if (pFiler->filerType() == KaDb::kFileFiler)
      pXrec->reportReferences(pFiler);
    return eOk;
  }

  static constexpr KaDbFilingGate kMergeStyleGate = kaFrom(KaDb::DwgVersion(22));
  // The order of the steps is the order in the stream, so moving one changes the format. The merge
  // style appears twice for one member: the entry with code 280 has no DWG operation and serves
  // DXF, the entry with code 0 stores a 16-bit integer in DWG after the data. The end step has a
  // DWG reader only.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbXrecord"),
      kaField<&Impl::m_mergeStyle, 280, KaDbDwgOp::kNone>("mergeStyle", 0, kMergeStyleGate, kKaDbFieldSkipDefault),
      kaCustom<KaDbXrecord>("data", dwgInData, dwgOutData, dxfInData, dxfOutData),
      kaField<&Impl::m_mergeStyle, 0, KaDbDwgOp::kInt16>("mergeStyle", 0, kMergeStyleGate),
      kaCustom<KaDbXrecord>("end", dwgInEnd, nullptr, nullptr, nullptr));
  // Checks the step list while compiling, so an inconsistent description does not build.
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

void KaDbXrecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbXrecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbXrecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbXrecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // This first pass handles the groups ahead of the record's marker, and a failure there ends the
  // read.
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // Without the marker there is no data part to read: the call succeeds and the block stays as it
  // is.
  if (!pFiler->atSubclassData(L"AcDbXrecord"))
    return eOk;
  return kadbDescribedDxfInAtMarker(this, pFiler, 0);
}
