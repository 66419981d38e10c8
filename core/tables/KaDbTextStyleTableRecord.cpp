/*
 * Implements a text style record: accessors that check the open mode, DWG and DXF filing, audit,
 * erase rules and the hand-over to drawing. The values sit in the impl object, which also serves
 * as the graphics style that the functions at the end copy out. A TrueType face is held in the
 * descriptor and mirrored as "ACAD" extended data, so the font setters change the style first,
 * then the extended data, then the file dependency. Closing a modified record clears its preloaded
 * mark, and the next drawing use loads the fonts again.
 */
#include "KaDbTextStyleTableRecord.h"
#include "KaShxShapeNames.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaDbStub.h"
#include "KaMutexAutoLockId.h"
#include "KaResBuf.h"
#include "KaDbObjectNames.h"
#include "KaError_DuplicateRecordName.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecordDescription.h"

#include <climits>
#include <cmath>
#include <cwchar>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbTextStyleTableRecord, KaDbSymbolTableRecord, 53);

namespace
{
const wchar_t kAcad[] = L"ACAD";

KaDbTextStyleTableRecordImpl* implOf(const KaDbTextStyleTableRecord* pRecord)
{
  return KaDbTextStyleTableRecordImpl::getImpl(pRecord);
}

KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// Gives 0 without a database, so the audit then repairs a prior size with 0.2 rather than 2.5.
int measurementOf(const KaDbDatabase* pDb)
{
  return pDb ? static_cast<int>(KaDbDatabaseFiling(pDb).header().getMEASUREMENT()) : 0;
}

// Links the items in the order given and returns the first, or null for an empty list. Only the
// first item meets a null pLast.
KaResBufPtr chainOf(std::initializer_list<KaResBufPtr> items)
{
  KaResBufPtr pFirst, pLast;
  for (const KaResBufPtr& p : items)
  {
    if (pLast.isNull())
      pFirst = p;
    else
      pLast->setNext(p.get());
    pLast = p;
  }
  return pFirst;
}

// The part of a host's answer after its last '\' or '/'.
KaString fileNamePart(const KaString& path)
{
  // Remembers the last separator seen: in C:\Fonts\arial.ttf cut ends at 8 and mid(9) gives
  // arial.ttf. With no separator it stays -1 and the path comes back whole; a path that ends in a
  // separator gives an empty name.
  int cut = -1;
  for (int i = 0; i < path.getLength(); ++i)
    if (path[i] == L'\\' || path[i] == L'/')
      cut = i;
  return cut < 0 ? path : path.mid(cut + 1);
}

// Loads the record's fonts for drawing once, under the record's lock while several threads read.
void prepareForDrawing(const KaDbTextStyleTableRecord* pRecord)
{
  KaDbTextStyleTableRecordImpl* pImpl = implOf(pRecord);
  // A record outside a database is left unloaded, since both the font load and the code page below
  // are taken from one.
  KaDbDatabase* pDb = pRecord->database();
  if (!pDb || pImpl->isPreLoaded())
    return;
  KaMutexAutoLockId lock(pRecord->objectId(), pDb);
  // Another thread may have loaded them while this one waited.
  if (pImpl->isPreLoaded())
    return;
  pImpl->loadStyleRec(pDb);
  pImpl->setCodePage(static_cast<int>(KaDbDatabaseFiling(pDb).header().getDWGCODEPAGE()));
}
} // namespace


// ---- Filed form ----

struct TextStyleSteps
{
  using Impl = KaDbTextStyleTableRecordImpl;
  using Record = KaDbTextStyleTableRecord;

  // Group 70 with the shape-file and vertical bits the graphics style holds.
  static void dxfOutNameAndFlags(const Record* pRecord, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    // A shape file may be unnamed: its group 2 is empty.
    pFiler->wrString(2, pImpl->getDxfName());
    // 0xBF drops bit 0x40, kReferenced, so that mark is not written: flags of 0x45 go out as 0x05.
    pFiler->wrInt16(70, static_cast<KaInt16>(pImpl->flags() & 0xBF));
  }
  // The groups of the class read at its marker, in any order, up to the extended data.
  static KaResult dxfInStyle(Record* pRecord, KaDbDxfFiler* pFiler)
  {
    implOf(pRecord)->dxfInStyle(pRecord, pFiler);
    return eOk;
  }
  // A DWG stream has no group codes, so each read step must take the same values in the same order
  // as its write partner. A value added on one side only would shift everything read after it.
  static KaResult dwgInShape(Record* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = implOf(pRecord);
    pImpl->setShapeLoaded(pFiler->rdBool());
    pImpl->setVertical(pFiler->rdBool());
    return eOk;
  }
  static void dwgOutShape(const Record* pRecord, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrBool(pImpl->isShape());
    pFiler->wrBool(pImpl->isVertical());
  }
  static KaResult dwgInSizes(Record* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = implOf(pRecord);
    pImpl->setTextSize(pFiler->rdDouble());
    pImpl->setXScale(pFiler->rdDouble());
    pImpl->setObliquingAngle(pFiler->rdDouble());
    pImpl->setGenerationFlags(pFiler->rdUInt8());
    return eOk;
  }
  static void dwgOutSizes(const Record* pRecord, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrDouble(pImpl->textSize());
    pFiler->wrDouble(pImpl->xScale());
    pFiler->wrDouble(pImpl->obliquingAngle());
    // getGenerationFlags returns nothing beyond the backwards and upside-down bits, and dwgInSizes
    // reads them back as one byte.
    pFiler->wrUInt8(static_cast<KaUInt8>(pImpl->getGenerationFlags()));
  }
  static void dxfOutSizes(const Record* pRecord, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrDouble(40, pImpl->textSize());
    pFiler->wrDouble(41, pImpl->xScale());
    // The angle passes through wrAngle here and rdAngle in dxfInStyle, while the DWG steps file
    // the same value as a plain double.
    pFiler->wrAngle(50, pImpl->obliquingAngle());
    pFiler->wrInt16(71, static_cast<KaInt16>(pImpl->getGenerationFlags()));
  }
  static KaResult dwgInFonts(Record* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = implOf(pRecord);
    pImpl->setFont(pFiler->rdString());
    pImpl->setBigFont(pFiler->rdString());
    return eOk;
  }
  static void dwgOutFonts(const Record* pRecord, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrString(pImpl->getFont());
    pFiler->wrString(pImpl->getBigFont());
  }
  static void dxfOutFonts(const Record* pRecord, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrString(3, pImpl->getFont());
    pFiler->wrString(4, pImpl->getBigFont());
  }
  // In-memory filers carry the TrueType face; files carry it as "ACAD" extended data.
  static KaResult dwgInFace(Record* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = implOf(pRecord);
    // The flags travel as a signed 32-bit integer. The casts here and in dwgOutFace keep the bit
    // pattern, so a value with its top bit set comes back unchanged.
    pImpl->ttfDescriptor().setFlags(static_cast<KaUInt32>(pFiler->rdInt32()));
    pImpl->ttfDescriptor().setTypeface(pFiler->rdString());
    return eOk;
  }
  static void dwgOutFace(const Record* pRecord, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = implOf(pRecord);
    pFiler->wrInt32(static_cast<KaInt32>(pImpl->ttfDescriptor().flags()));
    pFiler->wrString(pImpl->ttfDescriptor().typeface());
  }
  // A file's extended data is read before the fields: the face is taken from it.
  static KaResult dwgInFileFace(Record* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = implOf(pRecord);
    // A null chain leaves the descriptor as it was. The code page conversion waits for this step
    // because it is the last of a file read, when the font names and the face have all arrived.
    pImpl->setTtfParams(pImpl->xData(kAcad, false).get());
    if (KaDbFilerController* pController = pFiler->controller(); pController && pController->allowCPConversion())
      pImpl->convertToSysCodePage();
    return eOk;
  }

  // The two gates differ only in the last mask, which has one bit for each filer type. kInMemory
  // is the complement of kFile, so a filer gets one of the two TrueType face steps and not both.
  static constexpr KaDbFilingGate kInMemory = {0, INT_MAX, 0, ~(1u << KaDb::kFileFiler)};
  static constexpr KaDbFilingGate kFile = {0, INT_MAX, 0, 1u << KaDb::kFileFiler};
};

// The order of kSteps is the order of the DWG stream: shape and vertical bits, sizes, prior size,
// font files, face. Moving a step changes the format. A null function means that the step does
// nothing in that direction, which is how the name step serves DXF only and the face steps DWG
// only.
template <>
struct KaDbClassDescription<KaDbTextStyleTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbTextStyleTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  using S = TextStyleSteps;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The style's values live in the graphics style: custom steps file them. DXF reading takes every
  // group of the class at its marker (the name and flags too).
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbTextStyleTableRecord"),
      kaCustom<KaDbTextStyleTableRecord>("name and flags", nullptr, nullptr, &S::dxfInStyle, &S::dxfOutNameAndFlags),
      kaCustom<KaDbTextStyleTableRecord>("shape file and vertical", &S::dwgInShape, &S::dwgOutShape, nullptr, nullptr),
      kaCustom<KaDbTextStyleTableRecord>("size, width factor, obliquing angle and generation", &S::dwgInSizes,
                                         &S::dwgOutSizes, nullptr, &S::dxfOutSizes),
      kaField<&Impl::m_priorSize, 42, KaDbDwgOp::kDouble>("prior size", 0.2),
      kaCustom<KaDbTextStyleTableRecord>("font files", &S::dwgInFonts, &S::dwgOutFonts, nullptr, &S::dxfOutFonts),
      kaCustom<KaDbTextStyleTableRecord>("TrueType face", &S::dwgInFace, &S::dwgOutFace, nullptr, nullptr,
                                         S::kInMemory),
      kaCustom<KaDbTextStyleTableRecord>("TrueType face of a file", &S::dwgInFileFace, nullptr, nullptr, nullptr,
                                         S::kFile));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

// ---- Implementation ----

void KaDbTextStyleTableRecordImpl::updateFileDependencies(KaDbTextStyleTableRecord* pRecord, bool onlyNotCreated)
{
  // With onlyNotCreated set, a dependency that already exists is left alone; closing a changed
  // record asks for this. A file read and the undoing of an erase pass false, which sets both
  // names again.
  KaDbTextStyleTableRecordImpl* pImpl = getImpl(pRecord);
  KaDbDatabase* pDb = pRecord->database();
  if (!onlyNotCreated || !pImpl->m_fontDependency.isDependencyCreated())
    pImpl->m_fontDependency.setFileName(KaDb::TextStyleFileDependency::getFontName(pRecord, pDb), pDb, true);
  if (!onlyNotCreated || !pImpl->m_bigFontDependency.isDependencyCreated())
    pImpl->m_bigFontDependency.setFileName(KaDb::TextStyleFileDependency::getBigFontName(pRecord), pDb, true);
}

KaDbTextStyleTableRecordImpl* KaDbTextStyleTableRecordImpl::getImpl(const KaDbTextStyleTableRecord* pRecord)
{
  return static_cast<KaDbTextStyleTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

KaUInt16 KaDbTextStyleTableRecordImpl::flags() const
{
  // The vertical and shape-file bits live in the graphics style and not in m_flags, so they are
  // merged in here and split off again in setFlags. isFlagSet looks at m_flags alone and does not
  // see them.
  KaUInt16 result = KaDbSymbolTableRecordImpl::flags();
  if (isVertical())
    result |= kVerticalFlag;
  if (isShape())
    result |= kShapeFileFlag;
  return result;
}

void KaDbTextStyleTableRecordImpl::setFlags(KaUInt16 flags)
{
  setVertical((flags & kVerticalFlag) != 0);
  setShapeLoaded((flags & kShapeFileFlag) != 0);
  // 0xFFFA clears bits 0x01 and 0x04 before the base stores the rest, so 0x45 leaves 0x40. The
  // base keeps a single byte, and bits above 0xFF are lost.
  KaDbSymbolTableRecordImpl::setFlags(static_cast<KaUInt16>(flags & 0xFFFA));
}

int KaDbTextStyleTableRecordImpl::getGenerationFlags() const
{
  return (isBackward() ? kBackwards : 0) | (isUpsideDown() ? kUpsideDown : 0);
}

// Takes two bits and drops the others, so an unknown bit in group 71 or in the DWG byte is not
// written back on the next save.
void KaDbTextStyleTableRecordImpl::setGenerationFlags(int flags)
{
  setBackward((flags & kBackwards) != 0);
  setUpsideDown((flags & kUpsideDown) != 0);
}

bool KaDbTextStyleTableRecordImpl::isAnnotative() const
{
  return isAnnotativeByXdata();
}

KaString KaDbTextStyleTableRecordImpl::getDxfName() const
{
  // Hides the key name a shape file may hold in memory, such as SHAPE|REF after a merge, so that
  // it does not reach group 2.
  return isShape() ? KaString() : KaDbSymbolTableRecordImpl::getDxfName();
}

bool KaDbTextStyleTableRecordImpl::mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc,
                                              const KaString& name, int counter, const KaString& prefix)
{
  // Shape files are told apart by their font file, so the name and prefix passed in are ignored
  // for them. A merge stores SHAPE|REF, a bind with counter 0 stores SHAPE$0$REF, and unmangling
  // empties the name again. setKeyName leaves the table's index untouched.
  if (!isShape())
    return KaDbSymbolTableRecordImpl::mangleName(context, drc, name, counter, prefix);
  if (drc == KaDb::kDrcXrefMangleName && context == KaDb::kDcSymTableMerge)
    setKeyName(KaString(L"SHAPE|REF"));
  else if (drc == KaDb::kDrcXrefMangleName && context == KaDb::kDcXrefBind)
    setKeyName(KaString().format(L"SHAPE$%d$REF", counter));
  else if (drc == KaDb::kDrcUnmangleName)
    setKeyName(KaString());
  return true;
}

void KaDbTextStyleTableRecordImpl::verifyName(KaDbAuditInfo* pAuditInfo)
{
  // The base check is skipped for shape files because they may have no name, which is not an error
  // for them.
  if (!isShape())
    KaDbSymbolTableRecordImpl::verifyName(pAuditInfo);
}

void KaDbTextStyleTableRecordImpl::audit(KaDbAuditInfo* pAuditInfo)
{
  KaDbSymbolTableRecordImpl::audit(pAuditInfo);
  if (!pAuditInfo)
    return;
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = hostOf(pDb);
  // Without a host the message is empty, but the error is still counted and reported.
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  const bool fix = pAuditInfo->fixErrors();
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  int failed = 0;
  // Counts one failure and reports it against the open record, or against the text of its id when
  // the record cannot be opened.
  auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    ++failed;
    if (!pSelf.isNull())
      pAuditInfo->printError(pSelf.get(), value, validation, fixText);
    else
      pAuditInfo->printError(kaDbGetObjectIdName(m_id), value, validation, fixText);
  };
  // Written as !(x > 0.0) and not as x <= 0.0, so that a NaN fails too. The two checks below are
  // built the same way.
  if (!(m_priorSize > 0.0))
  {
    const double repaired = measurementOf(pDb) == 1 ? 2.5 : 0.2;
    report(text(706, m_priorSize), text(553), text(568, repaired));
    if (fix)
      m_priorSize = repaired;
  }
  // The limits themselves pass. A factor of 0 or 150 is reported, and becomes 1.0 when fixing is
  // on.
  if (!(xScale() >= 0.01 && xScale() <= 100.0))
  {
    report(text(707, xScale()), text(559, 0.01, 100.0), text(568, 1.0));
    if (fix)
      setXScale(1.0);
  }
  // Zero is valid and means that the style sets no fixed height. A negative size, a NaN and a tiny
  // value such as 1e-12 fail and are reset to 0.
  if (textSize() != 0.0 && !(textSize() > 1e-10))
  {
    report(text(708, textSize()), text(554), text(568, 0.0));
    if (fix)
      setTextSize(0.0);
  }
  if (failed == 0)
    return;
  // The totals are passed on once for the whole record. The fixed count equals the found count
  // because each check above repairs what it reports when fixing is on.
  pAuditInfo->errorsFound(failed);
  if (fix)
    pAuditInfo->errorsFixed(failed);
}

void KaDbTextStyleTableRecordImpl::setDefaultVar(KaDbTextStyleTableRecord* pRecord, int measurement)
{
  KaDbTextStyleTableRecordImpl* pImpl = getImpl(pRecord);
  pImpl->setTextSize(0.0);
  pImpl->setObliquingAngle(0.0);
  pImpl->setXScale(1.0);
  pImpl->setGenerationFlags(0);
  pImpl->m_priorSize = measurement == 1 ? 2.5 : 0.2;
}

// Takes item 1000 as the typeface and item 1071 as the flags and steps over the others, the 1001
// header included. A missing item leaves the descriptor's present value, and of two items of one
// type the later wins.
void KaDbTextStyleTableRecordImpl::setTtfParams(const KaResBuf* pChain)
{
  for (const KaResBuf* p = pChain; p; p = p->next().get())
  {
    if (p->restype() == 1000)
      ttfDescriptor().setTypeface(p->getString());
    else if (p->restype() == 1071)
      ttfDescriptor().setFlags(static_cast<KaUInt32>(p->getInt32()));
  }
}

void KaDbTextStyleTableRecordImpl::setTTFXData(KaDbTextStyleTableRecord* pRecord)
{
  const KaTtfDescriptor& ttf = getImpl(pRecord)->ttfDescriptor();
  // With no face to store, a chain of the 1001 header alone removes the block. It is sent only
  // when there is a block, so a style that never had a face is not changed for nothing.
  if (ttf.typeface().isEmpty() && ttf.flags() == 0)
  {
    if (getImpl(pRecord)->hasXDataBlock(kAcad))
      pRecord->setXData(KaResBuf::newRb(1001, kAcad).get());
    return;
  }
  const KaResBufPtr pChain = chainOf({KaResBuf::newRb(1001, kAcad), KaResBuf::newRb(1000, ttf.typeface()),
                                      KaResBuf::newRb(1071, static_cast<KaInt32>(ttf.flags()))});
  // This reaches the record's own setXData, which reads the block back only while the typeface is
  // empty. It then finds the values just written, so the descriptor keeps its state.
  pRecord->setXData(pChain.get());
}

int KaDbTextStyleTableRecordImpl::shapeIndexByName(const KaDbObjectId& styleId, const KaString& shapeName)
{
  // The answer is 0 when the id opens as no text style, when the style is not a shape file and
  // when its font file cannot be loaded, so callers have to treat 0 as no shape.
  KaDbTextStyleTableRecordPtr pRecord = KaDbTextStyleTableRecord::cast(styleId.openObject(KaDb::kForRead).get());
  if (pRecord.isNull() || !pRecord->isShapeFile())
    return 0;
  KaShxShapeNames shapes;
  return shapes.load(pRecord->fileName(), pRecord->database()) ? shapes.numberOf(shapeName) : 0;
}

KaString KaDbTextStyleTableRecordImpl::shapeNameByIndex(const KaDbObjectId& styleId, KaUInt16 shapeNumber)
{
  KaDbTextStyleTableRecordPtr pRecord = KaDbTextStyleTableRecord::cast(styleId.openObject(KaDb::kForRead).get());
  if (pRecord.isNull() || !pRecord->isShapeFile())
    return KaString();
  // The reverse of shapeIndexByName, with an empty string in the cases where that one gives 0. The
  // name table is filled anew for each call.
  KaShxShapeNames shapes;
  return shapes.load(pRecord->fileName(), pRecord->database()) ? shapes.nameOf(shapeNumber) : KaString();
}

void KaDbTextStyleTableRecordImpl::dxfInStyle(KaDbTextStyleTableRecord* pRecord, KaDbDxfFiler* pFiler)
{
  // The tests look ahead, so the item that ends the record, or starts its extended data, stays
  // unread for the caller.
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    switch (pFiler->nextItem())
    {
    case 2:
      setKeyName(pFiler->rdString());
      break;
    case 3:
      // Groups 3 and 4 go through the record's setters, which also set the file dependencies. The
      // other groups go straight to the impl.
      pRecord->setFileName(pFiler->rdString());
      break;
    case 4:
      pRecord->setBigFontFileName(pFiler->rdString());
      break;
    case 40:
      setTextSize(pFiler->rdDouble());
      break;
    case 41:
      setXScale(pFiler->rdDouble());
      break;
    case 42:
      m_priorSize = pFiler->rdDouble();
      break;
    case 50:
      setObliquingAngle(pFiler->rdAngle());
      break;
    case 70:
      // This is the override above, which sends the vertical and shape-file bits to the graphics
      // style and the rest to the base.
      setFlags(static_cast<KaUInt16>(pFiler->rdInt16()));
      break;
    case 71:
      setGenerationFlags(pFiler->rdInt16());
      break;
    default:
      break;
    }
  }
  // Converted once after the loop, because the groups may come in any order and the strings must
  // all be in first.
  if (KaDbFilerController* pController = pFiler->controller(); pController && pController->allowCPConversion())
    convertToSysCodePage();
}

int KaDbTextStyleTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbTextStyleTableRecord>(this, pFiler, groupCode, pData);
}

bool KaDbTextStyleTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType,
                                                   KaDb::DwgVersion version)
{
  // Old DXF has no room for the styles of external references.
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_R12 && isFlagSet(kDependent))
  {
    // The erased record returns at once, so the base does not go on to shorten its name. A DWG
    // save to the same version does not come here and keeps the style.
    pObject->erase(true);
    return false;
  }
  return KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
}

void KaDbTextStyleTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType,
                                                  KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  // DXF extended data follows the groups of the class, so the face is not known yet while
  // dxfInStyle runs. It is picked up here unless a typeface has been set by then.
  if (ttfDescriptor().typeface().isEmpty() && hasXDataBlock(kAcad))
    setTtfParams(xData(kAcad, false).get());
}

void KaDbTextStyleTableRecordImpl::adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable)
{
  // The base goes first because it looks up the xref block, and a null m_xrefBlockId afterwards
  // means that none was found. The erased mark is put on the stub directly, so subErase and its
  // refusals are not run.
  KaDbSymbolTableRecordImpl::adjustXrefDependenceFromDXF(pTable);
  // No linetype of its reference draws with it: a shape file of no drawing the host has.
  if (isShape() && isFlagSet(kDependent) && m_xrefBlockId.isNull() && !m_id.isNull())
    static_cast<KaDbStub*>(m_id)->setFlags(kStubErased, true);
}

// ---- Record ----

KaDbTextStyleTableRecord::KaDbTextStyleTableRecord() : KaDbSymbolTableRecord(new KaDbTextStyleTableRecordImpl) {}

KaDbTextStyleTableRecord::KaDbTextStyleTableRecord(KaDbSymbolTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

bool KaDbTextStyleTableRecord::isShapeFile() const
{
  assertReadEnabled();
  return implOf(this)->isShape();
}

void KaDbTextStyleTableRecord::setIsShapeFile(bool shapeFile)
{
  assertWriteEnabled();
  implOf(this)->setShapeLoaded(shapeFile);
}

bool KaDbTextStyleTableRecord::isVertical() const
{
  assertReadEnabled();
  return implOf(this)->isVertical();
}

void KaDbTextStyleTableRecord::setIsVertical(bool vertical)
{
  assertWriteEnabled();
  implOf(this)->setVertical(vertical);
}

bool KaDbTextStyleTableRecord::isBackwards() const
{
  assertReadEnabled();
  return implOf(this)->isBackward();
}

void KaDbTextStyleTableRecord::setIsBackwards(bool backwards)
{
  assertWriteEnabled();
  implOf(this)->setBackward(backwards);
}

bool KaDbTextStyleTableRecord::isUpsideDown() const
{
  assertReadEnabled();
  return implOf(this)->isUpsideDown();
}

void KaDbTextStyleTableRecord::setIsUpsideDown(bool upsideDown)
{
  assertWriteEnabled();
  implOf(this)->setUpsideDown(upsideDown);
}

double KaDbTextStyleTableRecord::textSize() const
{
  assertReadEnabled();
  return implOf(this)->textSize();
}

void KaDbTextStyleTableRecord::setTextSize(double size)
{
  assertWriteEnabled();
  implOf(this)->setTextSize(size);
}

double KaDbTextStyleTableRecord::xScale() const
{
  assertReadEnabled();
  return implOf(this)->xScale();
}

void KaDbTextStyleTableRecord::setXScale(double scale)
{
  assertWriteEnabled();
  implOf(this)->setXScale(scale);
}

double KaDbTextStyleTableRecord::obliquingAngle() const
{
  assertReadEnabled();
  return implOf(this)->obliquingAngle();
}

void KaDbTextStyleTableRecord::setObliquingAngle(double angle)
{
  assertWriteEnabled();
  implOf(this)->setObliquingAngle(angle);
}

double KaDbTextStyleTableRecord::priorSize() const
{
  assertReadEnabled();
  return implOf(this)->m_priorSize;
}

void KaDbTextStyleTableRecord::setPriorSize(double size)
{
  // Refused before the write check, so a refused size leaves no undo record.
  if (!(size > 0.0))
    throw KaError(eInvalidInput);
  assertWriteEnabled();
  implOf(this)->m_priorSize = size;
}

KaString KaDbTextStyleTableRecord::fileName() const
{
  assertReadEnabled();
  return implOf(this)->getFont();
}

void KaDbTextStyleTableRecord::setFileName(const KaString& name)
{
  assertWriteEnabled();
  // setFont has to come first: the extended data and the dependency name are both worked out from
  // the style as it stands after it.
  implOf(this)->setFont(name);
  KaDbTextStyleTableRecordImpl::setTTFXData(this);
  implOf(this)->m_fontDependency.setFileName(KaDb::TextStyleFileDependency::getFontName(this, database()), database(),
                                             true);
}

KaString KaDbTextStyleTableRecord::bigFontFileName() const
{
  assertReadEnabled();
  return implOf(this)->getBigFont();
}

void KaDbTextStyleTableRecord::setBigFontFileName(const KaString& name)
{
  assertWriteEnabled();
  implOf(this)->setBigFont(name);
  implOf(this)->m_bigFontDependency.setFileName(KaDb::TextStyleFileDependency::getBigFontName(this), database(), true);
}

void KaDbTextStyleTableRecord::font(KaString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const
{
  assertReadEnabled();
  const KaTtfDescriptor& ttf = implOf(this)->ttfDescriptor();
  typeface = ttf.typeface();
  bold = ttf.isBold();
  italic = ttf.isItalic();
  charset = ttf.charSet();
  pitchAndFamily = ttf.pitchAndFamily();
}

void KaDbTextStyleTableRecord::setFont(const KaString& typeface, bool bold, bool italic, int charset,
                                       int pitchAndFamily)
{
  assertWriteEnabled();
  KaDbTextStyleTableRecordImpl* pImpl = implOf(this);
  KaTtfDescriptor& ttf = pImpl->ttfDescriptor();
  ttf.setFlags(bold, italic, charset, pitchAndFamily);
  ttf.setTypeface(typeface);
  // The old file name belonged to the previous typeface, so it is cleared before the host is given
  // the descriptor to search with.
  ttf.setFileName(KaString());
  pImpl->setPreLoaded(false);
  KaString found;
  if (KaDbHostAppServices* pHost = hostOf(database()))
    if (pHost->ttfFileNameByDescriptor(ttf, found) && !found.isEmpty())
      found = fileNamePart(found);
  // The descriptor keeps the bare file name, or an empty one when there is no host. getFontName
  // below asks the host again and passes its answer on with any folder it has.
  ttf.setFileName(found);
  KaDbTextStyleTableRecordImpl::setTTFXData(this);
  pImpl->m_fontDependency.setFileName(KaDb::TextStyleFileDependency::getFontName(this, database()), database(), true);
}

KaResult KaDbTextStyleTableRecord::subClose()
{
  KaDbTextStyleTableRecordImpl* pImpl = implOf(this);
  KaDbDatabase* pDb = database();
  // Nothing is adjusted while the database is loading, so a style read from a file keeps its filed
  // prior size and does not count as changed.
  if (pDb && !pDb->isDatabaseLoading())
  {
    // A new style takes the drawing's current TEXTSIZE as its prior size, in place of the value it
    // had until its first close.
    if (isNewObject() && !isUndoing() && !isErased())
      pImpl->m_priorSize = KaDbDatabaseFiling(pDb).header().getTEXTSIZE();
    // The first close of a new record is not counted, only later ones that follow a modification.
    if (isModified() && !isNewObject())
      ++pImpl->m_changeCount;
  }
  // A changed style loads its fonts again at its next use for drawing.
  if (isModified())
  {
    pImpl->setPreLoaded(false);
    if (pDb && !isErased())
      KaDbTextStyleTableRecordImpl::updateFileDependencies(this, true);
  }
  return KaDbSymbolTableRecord::subClose();
}

KaResult KaDbTextStyleTableRecord::subErase(bool erasing)
{
  if (erasing)
  {
    if (KaDbDatabase* pDb = database())
    {
      // The standard style is the table's record of that name; shape files are never it, nor is a copy
      // that no table took (a clone refused as a duplicate, which must go).
      const KaDbTextStyleTableRecordImpl* pImpl = implOf(this);
      // An owner that is not a symbol table marks a copy no table took. When the owner's class is
      // not known the record still counts as being in a table, so the standard style stays
      // protected.
      const KaRxClass* pOwnerClass = ownerId().isNull() ? nullptr : ownerId().objectClass();
      const bool outsideTable = pOwnerClass && !pOwnerClass->isDerivedFrom(KaDbSymbolTable::desc());
      const bool standard = !pImpl->isShape() && !ownerId().isNull() && !outsideTable &&
                            ::wcscasecmp(pImpl->getName().c_str(), KaDbSymUtil::textStyleStandardName().c_str()) == 0;
      // The refusal comes before the base is called, so no state has to be put back. The drawing's
      // current style is protected under whatever name it has, shape files included.
      if (standard || objectId() == KaDbDatabaseFiling(pDb).header().getTEXTSTYLE())
        return eCannotBeErasedByCaller;
    }
  }
  const KaResult result = KaDbSymbolTableRecord::subErase(erasing);
  if (result != eOk)
    return result;
  KaDbTextStyleTableRecordImpl* pImpl = implOf(this);
  if (erasing)
  {
    // The dependencies are touched only after the base has accepted the change, so a refused erase
    // leaves them in place.
    pImpl->m_fontDependency.subErase(true, database());
    pImpl->m_bigFontDependency.subErase(true, database());
  }
  else
    KaDbTextStyleTableRecordImpl::updateFileDependencies(this, false);
  return eOk;
}

KaResult KaDbTextStyleTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult result = kadbDescribedDwgIn(this, pFiler);
  // The dependencies are built from the font names and the face, so this waits until all steps
  // have run without error. Reads through other filers leave them as they are.
  if (result == eOk && pFiler->filerType() == KaDb::kFileFiler)
    KaDbTextStyleTableRecordImpl::updateFileDependencies(this, false);
  return result;
}

void KaDbTextStyleTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbTextStyleTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbTextStyleTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbTextStyleTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // A file's record starts with its type (group 0), which would read as the end of the object.
  if (!pFiler->atEOF() && pFiler->atEndOfObject())
    pFiler->nextItem();
  // R12 DXF has no class markers for the description to find, so the groups are read directly.
  implOf(this)->dxfInStyle(this, pFiler);
  return eOk;
}

void KaDbTextStyleTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOutR12(this, pFiler);
}

void KaDbTextStyleTableRecord::setXData(const KaResBuf* pChain)
{
  // The base stores the chain first, because the face is then read back from the stored block. A
  // typeface the style already has wins over the one in the chain.
  KaDbSymbolTableRecord::setXData(pChain);
  KaDbTextStyleTableRecordImpl* pImpl = implOf(this);
  if (pImpl->ttfDescriptor().typeface().isEmpty() && pImpl->hasXDataBlock(kAcad))
    pImpl->setTtfParams(xData(kAcad).get());
}

// ---- Drawing ----

void giFromDbTextStyle(const KaDbTextStyleTableRecord* pRecord, KaGiTextStyle& style)
{
  // Without a record the caller's own style is loaded as it stands.
  if (!pRecord)
  {
    style.loadStyleRec();
    return;
  }
  prepareForDrawing(pRecord);
  // Copies the graphics style part of the impl, which prepareForDrawing has loaded just before.
  // The name belongs to the table record part, so it is set separately.
  style = *implOf(pRecord);
  style.setStyleName(pRecord->getName());
}

void giFromDbTextStyle(const KaDbObjectId& id, KaGiTextStyle& style)
{
  // An id that opens as no text style leaves the caller's style untouched, unlike a null record
  // pointer, for which the overload above loads it.
  KaDbTextStyleTableRecordPtr pRecord = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead, true).get());
  if (!pRecord.isNull())
    giFromDbTextStyle(pRecord.get(), style);
}

KaGiTextStyle giTextStyleFromDb(const KaDbTextStyleTableRecord* pRecord)
{
  KaGiTextStyle style;
  giFromDbTextStyle(pRecord, style);
  return style;
}

KaGiTextStyle giTextStyleFromDb(const KaDbObjectId& id)
{
  KaDbTextStyleTableRecordPtr pRecord = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead, true).get());
  // The fallback here is a default style that has not been loaded, while the overload that takes a
  // record returns a loaded one for null.
  return pRecord.isNull() ? KaGiTextStyle() : giTextStyleFromDb(pRecord.get());
}
