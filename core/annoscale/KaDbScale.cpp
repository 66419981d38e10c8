/*
 * Holds a named paper-to-drawing ratio as a database object and keeps the drawing's run-time
 * contexts, which are found by name, in step with it. Renaming refiles the contexts, erasing drops
 * them and unerasing adds them again, each by way of forEachCollection. Reading and writing run
 * from the one step list in the class description. A rename leaves a small undo record that
 * applyPartialUndo plays back through setScaleName. When a scale is cloned, appendToOwner either
 * points references at an equal scale of the destination list or gives the clone a free name and
 * files it.
 */
#include "KaDbScale.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbObjectContextManager.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDxfFiler.h"
#include "KaDbDwgFiler.h"
#include "KaDbProxySave.h"
#include "KaDbScaleImpl.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"
#include "KaDbUndoFiler.h"
#include "KaError_InvalidOwnerObject.h"
#include "KaDbUndoRecording.h"

#include <cmath>
#include <map>
#include <string>

namespace
{
// Both run-time collections of the drawing, where it has them: they follow the scale list by name.
template <class Change>
void forEachCollection(KaDbDatabase* pDb, Change change)
{
  // Asks for the manager the drawing already has, so a rename or an erase does not create one just
  // to update it.
  KaDbObjectContextManager* pManager = kadbExistingObjectContextManager(pDb);
  if (!pManager)
    return;
  if (auto* pScales = dynamic_cast<KaDbAnnotationScaleCollection*>(
          pManager->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION))))
    change(pScales->record());
  if (auto* pViews = dynamic_cast<KaDbAnnotationScaleViewCollection*>(
          pManager->contextCollection(KaString(KADB_ANNOTATIONSCALE_VIEW_COLLECTION))))
    change(pViews->record());
}
} // namespace

namespace
{
// The partial-undo record of a rename: opcode 0, then the old name.
constexpr KaInt16 kUndoRenamed = 0;

struct ScaleSteps
{
  // The temporary marker: written as 0, a 1 read from DWG marks the scale temporary; DXF never does.
  static KaResult dwgInTemporary(KaDbScale* pScale, KaDbDwgFiler* pFiler)
  {
    // Since the writer puts out 0, a temporary scale that goes through dwgOutFields and
    // dwgInFields comes back as a lasting one.
    KaDbScaleImpl::getImpl(pScale)->m_temporary = pFiler->rdInt16() == 1;
    return eOk;
  }
  static void dwgOutTemporary(const KaDbScale*, KaDbDwgFiler* pFiler) { pFiler->wrInt16(0); }
  static void dxfOutTemporary(const KaDbScale*, KaDbDxfFiler* pFiler) { pFiler->wrInt16(70, 0); }
};
} // namespace

// The steps stand in filing order, and DWG data has no group codes to tell fields apart, so
// moving, adding or dropping a step changes what existing drawings read as. The last argument of a
// field is its default, which the constructor applies as well.
template <>
struct KaDbClassDescription<KaDbScale>
{
  using Base = KaDbObject;
  using Impl = KaDbScaleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbScale"),
      kaCustom<KaDbScale>("temporary marker", &ScaleSteps::dwgInTemporary, &ScaleSteps::dwgOutTemporary, nullptr,
                          &ScaleSteps::dxfOutTemporary),
      kaField<&Impl::m_name, 300, KaDbDwgOp::kString>("name"),
      kaField<&Impl::m_paperUnits, 140, KaDbDwgOp::kDouble>("paper units", 1.0),
      kaField<&Impl::m_drawingUnits, 141, KaDbDwgOp::kDouble>("drawing units", 1.0),
      kaField<&Impl::m_unitScale, 290, KaDbDwgOp::kBool>("unit scale", false));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbScale, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbScale), kKaRxObjAttach););

KaDbScaleImpl* KaDbScaleImpl::getImpl(const KaDbScale* pScale)
{
  return static_cast<KaDbScaleImpl*>(KaDbObjectImpl::getImpl(pScale));
}

int KaDbScaleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbScale>(this, pFiler, groupCode, pData);
}

bool KaDbScaleImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version <= KaDb::kDHL_R14)
    return kadbSaveBefore2000(pObject, saveType, version);
  return KaDbObjectImpl::decomposeObject(pObject, saveType, version);
}

KaDbScale::KaDbScale() : KaDbObject(new KaDbScaleImpl)
{
  kadbDescribedDefaults<KaDbScale>(*KaDbScaleImpl::getImpl(this));
}

KaString KaDbScale::scaleName() const
{
  assertReadEnabled();
  return KaDbScaleImpl::getImpl(this)->m_name;
}

void KaDbScale::setScaleName(const KaString& name)
{
  KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(this);
  // An unchanged name returns before the open check, so it neither needs write access nor leaves
  // an undo record.
  if (pImpl->m_name == name)
    return;
  if (pImpl->database())
  {
    // The open check comes before undo output is forced, so a scale not open for write fails with
    // nothing recorded.
    if (!isWriteEnabled())
      assertWriteEnabled(false, false); // the not-open-for-write error
    if (!pImpl->m_id.isNull())
      KaDbUndoRecording(pImpl->database()).forceOutput(true);
    assertWriteEnabled(false, true);
    if (KaDbDwgFiler* pUndo = undoFiler())
    {
      // The class goes first because it decides which applyPartialUndo branch takes the record;
      // the opcode and the old name follow in the order that branch reads them.
      static_cast<KaDbUndoFiler*>(pUndo)->wrClass(KaDbScale::desc());
      pUndo->wrInt16(kUndoRenamed);
      pUndo->wrString(pImpl->m_name);
    }
  }
  // Needs m_name to be still the old name, as that is the key the context is filed under. Renaming
  // "1:2" to "Half" takes the context out at "1:2", renames it and files it at "Half"; only then
  // does the scale's own name change.
  forEachCollection(pImpl->database(), [&](KaDbAnnotationScaleCollectionImpl& collection) {
    KaDbObjectContextPtr pContext = collection.get(pImpl->m_name);
    if (pContext.isNull())
      return;
    collection.unfile(pImpl->m_name);
    static_cast<KaDbAnnotationScale*>(pContext.get())->record().m_name = name;
    collection.file(name, pContext);
  });
  pImpl->m_name = name;
}

double KaDbScale::paperUnits() const
{
  assertReadEnabled();
  return KaDbScaleImpl::getImpl(this)->m_paperUnits;
}

void KaDbScale::setPaperUnits(double units)
{
  assertWriteEnabled();
  KaDbScaleImpl::getImpl(this)->m_paperUnits = units;
}

double KaDbScale::drawingUnits() const
{
  assertReadEnabled();
  return KaDbScaleImpl::getImpl(this)->m_drawingUnits;
}

void KaDbScale::setDrawingUnits(double units)
{
  assertWriteEnabled();
  KaDbScaleImpl::getImpl(this)->m_drawingUnits = units;
}

bool KaDbScale::isUnitScale() const
{
  assertReadEnabled();
  return KaDbScaleImpl::getImpl(this)->m_unitScale;
}

void KaDbScale::setIsUnitScale(bool unitScale)
{
  assertWriteEnabled();
  KaDbScaleImpl::getImpl(this)->m_unitScale = unitScale;
}

bool KaDbScale::isTemporaryScale() const
{
  assertReadEnabled();
  return KaDbScaleImpl::getImpl(this)->m_temporary;
}

void KaDbScale::setIsTemporaryScale(bool temporary)
{
  assertWriteEnabled();
  KaDbScaleImpl::getImpl(this)->m_temporary = temporary;
}

double KaDbScale::scale() const
{
  assertReadEnabled();
  const KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(this);
  // Guards the division for tiny units of either sign. With 1 paper unit to 4 drawing units the
  // result is 0.25.
  if (std::fabs(pImpl->m_drawingUnits) <= 1e-10)
    return 0.0;
  return pImpl->m_paperUnits / pImpl->m_drawingUnits;
}

bool KaDbScale::nameExists(const KaString& name, bool parenthesised, KaString* pNewName, KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pDb->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
  if (pList.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_SCALELIST"));
  // The names come from the scale objects and not from the dictionary keys, which may differ from
  // them.
  std::vector<KaString> names;
  for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbScalePtr pScale = KaDbScale::cast(it->objectId().safeOpenObject(KaDb::kForRead).get());
    if (pScale.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"ACAD_SCALELIST entry ") + it->name());
    names.push_back(pScale->scaleName());
  }
  const auto taken = [&](const KaString& candidate) {
    for (const KaString& n : names)
      if (n == candidate)
        return true;
    return false;
  };
  if (!pNewName)
    return taken(name);
  const bool exists = taken(name);
  KaString candidate = name;
  // Starts with the name itself, so a free name is handed back unchanged. With "1:2" and "1:2(1)"
  // in the list, the parenthesised form of "1:2" comes out as "1:2(2)" and the result is still
  // true, as it speaks of the name asked for. The loop ends because each counter gives a new
  // candidate and the list is finite.
  for (int counter = 1; taken(candidate); ++counter)
    candidate.format(parenthesised ? L"%ls(%d)" : L"%ls_%d", name.c_str(), counter);
  *pNewName = candidate;
  return exists;
}

void KaDbScale::getXRefMangledName(const KaString&, KaString&, KaDbDatabase*)
{
}

KaResult KaDbScale::subErase(bool erasing)
{
  // The base class decides first; when it refuses, the collections keep their contexts.
  const KaResult res = KaDbObject::subErase(erasing);
  if (res != eOk)
    return res;
  const KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(this);
  forEachCollection(pImpl->database(), [&](KaDbAnnotationScaleCollectionImpl& collection) {
    if (erasing)
    {
      collection.unfile(pImpl->m_name);
      // Unfiling by name is not enough: the collection may still hold this scale as its current
      // one, so that is dropped by id.
      collection.forgetCurrentOf(objectId());
    }
    else
      collection.addForScale(this);
  });
  return res;
}

KaResult KaDbScale::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbScale::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbScale::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbScale::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

void KaDbScale::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  if (pClass != KaDbScale::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  // Going through setScaleName moves the contexts back too, and records the name being replaced
  // when there is an undo filer to take it.
  if (pFiler->rdInt16() == kUndoRenamed)
    setScaleName(pFiler->rdString());
}

namespace
{
// The name a cloned scale is known by apart from the marks of earlier clones: "(n)" at the end, then
// "_XREF" (any case). A name ending in ")" without the "(digits)" form stays whole.
KaString cloneBaseName(const KaString& name)
{
  const std::wstring text = name.c_str();
  std::wstring base = text;
  if (!text.empty() && text.back() == L')')
  {
    // Walks back from the closing parenthesis over the digits. For "1:2_XREF(12)" it goes from
    // index 11 to 9, finds "(" at 8 and keeps the first 8 characters, "1:2_XREF", which the next
    // step cuts to "1:2".
    std::size_t at = text.size() - 1;
    std::size_t digits = 0;
    while (at > 0 && text[at - 1] >= L'0' && text[at - 1] <= L'9')
      --at, ++digits;
    // Requiring at least 2 keeps a character before the parenthesis, so a name such as "(3)" stays
    // whole instead of becoming empty.
    if (digits == 0 || at < 2 || text[at - 1] != L'(')
      return name;
    base = text.substr(0, at - 1);
  }
  if (base.size() >= 5)
  {
    std::wstring tail = base.substr(base.size() - 5);
    // Only the copied tail is put in upper case; the base keeps its own spelling.
    for (wchar_t& c : tail)
      c = c >= L'a' && c <= L'z' ? c - 32 : c;
    if (tail == L"_XREF")
      base.resize(base.size() - 5);
  }
  return KaString(base.c_str());
}

// What appendToOwner needs to compare a listed scale with the clone without opening it again.
struct ListedScale
{
  KaDbObjectId id;
  double paper;
  double drawing;
};

// The scales of a list by name (its other entries are no scales and are passed over).
std::map<KaString, ListedScale> scalesOf(const KaDbDictionary* pList, const KaDbObjectId& except)
{
  std::map<KaString, ListedScale> scales;
  for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    // The clone itself is left out, or it could be found as its own match.
    if (it->objectId() == except)
      continue;
    KaDbScalePtr p = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
    // Of two scales with one name the first met stays, since emplace does not replace an entry.
    if (!p.isNull())
      scales.emplace(p->scaleName(), ListedScale{it->objectId(), p->paperUnits(), p->drawingUnits()});
  }
  return scales;
}
} // namespace

// Tries names in turn until one is free or belongs to a scale with the same units. A plain clone
// of "1:2" tries "1:2", "1:2_1", "1:2_2"; an xref bind accepts an equal "1:2" first, then tries
// "1:2_XREF", "1:2_XREF(2)" and so on. If the destination's "1:2" has other units, the plain clone
// therefore becomes "1:2_1", provided that name is free.
void KaDbScale::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pOwner);
  if (pList.isNull())
    throw KaError_InvalidOwnerObject();
  removePersistentReactor(ownerId());
  const bool xref = !mapping.insertingXrefBlockId().isNull() && mapping.deepCloneContext() == KaDb::kDcXrefBind;
  KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(this);
  const KaString base = cloneBaseName(pImpl->m_name);
  // The scales of the destination stand in for its scale contexts, which follow them by name.
  const std::map<KaString, ListedScale> scales = scalesOf(pList.get(), objectId());
  // Compares both units and not their ratio, so 1 to 2 and 2 to 4 are different scales here.
  const auto matches = [&](const ListedScale& s) {
    return std::fabs(s.drawing - pImpl->m_drawingUnits) <= 1e-10 && std::fabs(s.paper - pImpl->m_paperUnits) <= 1e-10;
  };
  KaDbObjectId match;
  KaString destName;
  int counter = 1;
  KaString candidate = xref ? base + L"_XREF" : base;
  if (xref)
  {
    const auto it = scales.find(base);
    if (it != scales.end() && matches(it->second))
      match = it->second.id;
    // The first numbered xref name is "(2)", the unnumbered "_XREF" being the first of the row.
    counter = 2;
  }
  while (match.isNull())
  {
    const auto it = scales.find(candidate);
    if (it == scales.end())
    {
      destName = candidate;
      break;
    }
    if (matches(it->second))
    {
      match = it->second.id;
      break;
    }
    candidate.format(xref ? L"%ls_XREF(%d)" : L"%ls_%d", base.c_str(), counter++);
  }
  if (!match.isNull())
  {
    // References to the source scale now lead to the one already there.
    pair.setValue(match);
    pair.setIsCloned(false);
    KaDbDatabase* pDest = mapping.destDb() ? mapping.destDb() : pList->database();
    if (!pDest)
      throw KaError(eNoDatabase);
    // The clone is not put into the list on this path; it gets the database as owner in place of
    // the one it came with.
    setOwnerId(pDest->objectId());
    // The changed pair has to go back into the mapping, as that is where references are
    // translated.
    mapping.assign(pair);
    return;
  }
  // setScaleName would look for a context under the clone's old name and could rename the one that
  // belongs to the destination's own scale of that name.
  if (pImpl->m_name != destName)
    kadbSetScaleNameOnly(this, destName);
  KaString key(L"*A");
  if (!xref)
  {
    // The key the source has in its own drawing's list, when the destination does not use it.
    KaDbDatabase* pSourceDb = pair.key().database();
    KaDbDictionaryPtr pRoot = pSourceDb ? KaDbDictionary::cast(
                                              pSourceDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get())
                                        : KaDbDictionaryPtr();
    KaDbDictionaryPtr pSourceList =
        pRoot.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForRead).get());
    const KaString sourceKey = pSourceList.isNull() ? KaString() : pSourceList->nameAt(pair.key());
    // Setting a key already in use would put the clone in the place of the scale listed there. The
    // key does not affect the scale's name, which is settled above.
    if (!sourceKey.isEmpty() && !pList->has(sourceKey))
      key = sourceKey;
  }
  pList->setAt(key, this);
}

void kadbSetScaleNameOnly(KaDbScale* pScale, const KaString& name)
{
  // Contexts are not refiled either, so this suits a scale that has none filed under its present
  // name.
  KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(pScale);
  if (pImpl->m_name != name)
    pImpl->m_name = name;
}
