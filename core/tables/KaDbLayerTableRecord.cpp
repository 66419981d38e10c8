/*
 * Reads and changes a layer's properties, both its own and those that single viewports override.
 * The layer's own values live in the impl object, while description and transparency travel in
 * extended data and viewport overrides in records of the extension dictionary. A getter that takes
 * a viewport looks for the override first and falls back on the layer's own value. Setters of the
 * layer's own state also note the change for an xref-dependent layer, and each change of an
 * override clears the override flags kept in the impl.
 */
#include "KaDbLayerTableRecord.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbLayerViewportOverrides.h"
#include "KaDbSymUtil.h"
#include "KaDbUtils.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaError_DuplicateRecordName.h"
#include "KaRxObjectImpl.h"
#include "KaXRefLayerPropertyOverride.h"

namespace
{
using Impl = KaDbLayerTableRecordImpl;

const wchar_t* const kDescriptionApp = L"AcAecLayerStandard";
const wchar_t* const kTransparencyApp = L"AcCmTransparency";

// Property kinds of the overrides an xref-dependent layer records.
enum OverrideKind
{
  kOnOff = 0,
  kFrozenKind = 1,
  kLockedKind = 2,
  kPlottableKind = 3,
  kColorKind = 4,
  kLinetypeKind = 5,
  kLineWeightKind = 6,
  kPlotStyleKind = 8,
  kVpdfltKind = 9,
};

// Does nothing for a layer of the drawing itself, so the setters call it without asking first.
void recordOverride(KaDbLayerTableRecord* pLayer, OverrideKind kind)
{
  if (pLayer->isDependent())
    KaXRefLayerPropertyOverride::addXRefLayerOverride(pLayer, kind);
}

// The chain of one application's extended data: what the object has, or just the 1001 item of the
// application, registered in the database.
KaResBufPtr appChain(KaDbObject* pObject, const wchar_t* app, bool* pIsNew = nullptr)
{
  KaResBufPtr pChain = pObject->xData(app);
  if (pIsNew)
    *pIsNew = pChain.isNull();
  if (!pChain.isNull())
    return pChain;
  KaDbDatabase* pDb = pObject->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  // An application name has to be in the database's table of registered applications before
  // extended data may use it.
  kadbRegisterApplication(pDb, KaString(app));
  return KaResBuf::newRb(1001, KaString(app));
}

// Needs a chain of at least one item. The raw pointer stays good only while the caller holds the
// chain, because each item is owned by the one before it.
KaResBuf* lastOf(KaResBuf* pChain)
{
  while (!pChain->next().isNull())
    pChain = pChain->next().get();
  return pChain;
}

// The five per-viewport properties, in the order they are looked up and removed.
struct OverrideSlot
{
  const wchar_t* const* key;
  const wchar_t* const* marker;
};
const OverrideSlot kColorSlot{&XREC_LAYER_COLOR_OVR, &LYR_COLOR_OVERRIDE};
const OverrideSlot kLinetypeSlot{&XREC_LAYER_LINETYPE_OVR, &LYR_LINETYPE_OVERRIDE};
const OverrideSlot kLineWeightSlot{&XREC_LAYER_LINEWT_OVR, &LYR_LINETWT_OVERRIDE};
const OverrideSlot kPlotStyleSlot{&XREC_LAYER_PLOTSTYLE_OVR, &LYR_PLOTSTYLE_OVERRIDE};
const OverrideSlot kAlphaSlot{&XREC_LAYER_ALPHA_OVR, &LYR_ALPHA_OVERRIDE};
// The functions that remove or test all overrides go through this array; a sixth property left out
// of it would be missed by them.
const OverrideSlot kSlots[] = {kColorSlot, kLinetypeSlot, kLineWeightSlot, kPlotStyleSlot, kAlphaSlot};

// Null when the viewport has no override for the slot. pIsOverride may be null and is otherwise
// set in both cases, so callers need not initialise it.
KaResBufPtr seek(const KaDbLayerTableRecord* pLayer, const KaDbObjectId& vp, const OverrideSlot& slot,
                 bool* pIsOverride)
{
  KaResBufPtr pValue = kadbSeekOverride(pLayer, vp, KaString(*slot.key), KaString(*slot.marker));
  if (pIsOverride)
    *pIsOverride = !pValue.isNull();
  return pValue;
}

void set(KaDbLayerTableRecord* pLayer, const KaDbObjectId& vp, const OverrideSlot& slot, const KaResBufPtr& pValue)
{
  kadbSetOverride(pLayer, vp, KaString(*slot.key), KaString(*slot.marker), pValue.get());
  Impl::getImpl(pLayer)->clearOverridesFlags();
}

void remove(KaDbLayerTableRecord* pLayer, const KaDbObjectId& vp, const OverrideSlot& slot)
{
  kadbRemoveOverride(pLayer, vp, KaString(*slot.key), KaString(*slot.marker));
  Impl::getImpl(pLayer)->clearOverridesFlags();
}
} // namespace

KA_DB_DEFINE_FIXED_MEMBERS(KaDbLayerTableRecord, KaDbSymbolTableRecord, 51);

KaDbLayerTableRecord::KaDbLayerTableRecord() : KaDbSymbolTableRecord(new KaDbLayerTableRecordImpl) {}

KaDbLayerTableRecord::KaDbLayerTableRecord(KaDbLayerTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

// Decoding comes before the check: an escape such as \U+00C4 contains a backslash, which a symbol
// name may not have, while the character it stands for is allowed. verifyName() gives the position
// of the first bad character in the decoded name, or a negative number for a good one. When it
// throws, the old name is still in place.
void KaDbLayerTableRecord::setName(const KaString& name)
{
  assertWriteEnabled();
  const KaString decoded = name.isEmpty() ? name : KaDbSymUtil::decodeCifName(name);
  const int bad = Impl::verifyName(decoded, true);
  if (bad >= 0)
    throw KaError(eInvalidSymbolTableName, KaString().format(L"character %d of the name", bad));
  Impl::getImpl(this)->setName(decoded);
}

// ---- States ----

bool KaDbLayerTableRecord::isOff() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_off;
}

void KaDbLayerTableRecord::setIsOff(bool off)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setIsOff(off);
  recordOverride(this, kOnOff);
}

bool KaDbLayerTableRecord::isFrozen() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFrozen();
}

void KaDbLayerTableRecord::setIsFrozen(bool frozen)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setIsFrozen(frozen);
  recordOverride(this, kFrozenKind);
}

bool KaDbLayerTableRecord::isLocked() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isLocked();
}

void KaDbLayerTableRecord::setIsLocked(bool locked)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setIsLocked(locked);
  recordOverride(this, kLockedKind);
}

bool KaDbLayerTableRecord::isPlottable() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isPlottable();
}

void KaDbLayerTableRecord::setIsPlottable(bool plottable)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setPlottable(plottable);
  recordOverride(this, kPlottableKind);
}

bool KaDbLayerTableRecord::VPDFLT() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFrozenVPDefault();
}

void KaDbLayerTableRecord::setVPDFLT(bool frozen)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setIsFrozenVPDefault(frozen);
  recordOverride(this, kVpdfltKind);
}

// The flag is not worked out here: KaDbLayerTable::generateUsageData() sets it, and later changes
// to the drawing do not show until that runs again.
bool KaDbLayerTableRecord::isInUse() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_inUse;
}

// Being hidden is no separate state, just a leading asterisk in the name.
bool KaDbLayerTableRecord::isHidden() const
{
  const KaString name = getName();
  return !name.isEmpty() && name[0] == L'*';
}

// Renames the layer: "Walls" becomes "*Walls" when hidden and "Walls" again when shown. A name
// already in the wanted form is left alone, so hiding twice does not add a second asterisk. The
// change goes through setName() and is subject to its check.
void KaDbLayerTableRecord::setIsHidden(bool hidden)
{
  const KaString name = getName();
  const bool starred = !name.isEmpty() && name[0] == L'*';
  if (hidden && !starred)
    setName(KaString(L"*") + name);
  else if (!hidden && starred)
    setName(name.mid(1));
}

bool KaDbLayerTableRecord::isHidden(const KaDbObjectId& id)
{
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  if (pLayer.isNull())
    throw KaError(eNotThatKindOfClass);
  return pLayer->isHidden();
}

// A layer without the record, or with an empty one, counts as unreconciled.
bool KaDbLayerTableRecord::isReconciled() const
{
  assertReadEnabled();
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(this, KaString(XREC_LAYER_RECONCILED));
  if (pRec.isNull())
    return false;
  KaResBufPtr pChain = pRec->rbChain();
  return !pChain.isNull() && pChain->getBool();
}

void KaDbLayerTableRecord::setIsReconciled(bool reconciled)
{
  assertWriteEnabled();
  KaSmartPtr<KaDbXrecord> pRec = createXrecord(KaString(XREC_LAYER_RECONCILED), KaDb::kDrcIgnore);
  KaResBufPtr pChain = pRec->rbChain();
  // The flag is a single 290 item. An equal value returns before anything is written; a chain that
  // is empty or starts with another code is replaced by a new one.
  if (!pChain.isNull() && pChain->restype() == 290)
  {
    if (pChain->getBool() == reconciled)
      return;
    pChain->setBool(reconciled);
  }
  else
    pChain = KaResBuf::newRb(290, reconciled);
  pRec->setFromRbChain(pChain.get());
}

bool KaDbLayerTableRecord::isReconciled(const KaDbObjectId& id)
{
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  if (pLayer.isNull())
    throw KaError(eNotThatKindOfClass);
  return pLayer->isReconciled();
}

// ---- Colour, linetype, lineweight, plot style, material ----

KaUInt16 KaDbLayerTableRecord::colorIndex() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_color.colorIndex();
}

void KaDbLayerTableRecord::setColorIndex(KaUInt16 index)
{
  // 0 (ByBlock) and 256 (ByLayer) mean nothing for a layer itself, so only 1 to 255 are taken. The
  // test comes before assertWriteEnabled(), so a bad index fails without touching the record.
  if (index < 1 || index > 255)
    throw KaError(eInvalidInput);
  assertWriteEnabled();
  Impl::getImpl(this)->m_color.setColorIndex(index);
  recordOverride(this, kColorKind);
}

KaCmColor KaDbLayerTableRecord::color() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_color;
}

void KaDbLayerTableRecord::setColor(const KaCmColor& color)
{
  kadbCheckLayerColor(color);
  assertWriteEnabled();
  Impl::getImpl(this)->m_color = color;
  recordOverride(this, kColorKind);
}

// A layer with no linetype stored reads as Continuous; the result can still be null, for instance
// when the layer has no database.
KaDbObjectId KaDbLayerTableRecord::linetypeObjectId() const
{
  assertReadEnabled();
  const KaDbObjectId id = Impl::getImpl(this)->storedLinetypeId();
  if (!id.isNull())
    return id;
  KaDbDatabase* pDb = database();
  return kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeContinuousId);
}

void KaDbLayerTableRecord::setLinetypeObjectId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setLinetype(id);
  // An id set directly replaces a linetype name the record may still carry, so the two cannot
  // disagree.
  Impl::getImpl(this)->m_carriedLinetypeName = KaString();
  recordOverride(this, kLinetypeKind);
}

KaDb::LineWeight KaDbLayerTableRecord::lineWeight() const
{
  assertReadEnabled();
  return KaDbUtils::lineWeightByIndex(Impl::getImpl(this)->m_lineWeightIndex);
}

void KaDbLayerTableRecord::setLineWeight(KaDb::LineWeight lineWeight)
{
  assertWriteEnabled();
  // The index is stored, not the weight: weights go up to 211 (2.11 mm), which a signed byte
  // cannot hold. lineWeight() turns the index back.
  Impl::getImpl(this)->m_lineWeightIndex = static_cast<KaInt8>(KaDbUtils::lineWeightIndex(lineWeight));
  recordOverride(this, kLineWeightKind);
}

KaString KaDbLayerTableRecord::plotStyleName() const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  // The colour index goes along because in a colour-dependent drawing the style's name follows
  // from the layer's colour.
  return pImpl->plotStyleName(pImpl->m_color.colorIndex());
}

KaDbObjectId KaDbLayerTableRecord::plotStyleNameId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->plotStyleId();
}

KaResult KaDbLayerTableRecord::setPlotStyleName(const KaString& name)
{
  assertWriteEnabled();
  recordOverride(this, kPlotStyleKind);
  return Impl::getImpl(this)->setPlotStyleName(name);
}

void KaDbLayerTableRecord::setPlotStyleName(const KaDbObjectId& plotStyleId)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setPlotStyleId(plotStyleId);
  recordOverride(this, kPlotStyleKind);
}

// As with the linetype, a layer that stores no material reads as having the database's global one.
KaDbObjectId KaDbLayerTableRecord::materialId() const
{
  assertReadEnabled();
  const KaDbObjectId id = Impl::getImpl(this)->storedMaterialId();
  if (!id.isNull())
    return id;
  KaDbDatabase* pDb = database();
  return kadbStandardIdOrNull(pDb, &KaDbDatabase::globalMaterialId);
}

void KaDbLayerTableRecord::setMaterialId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setMaterialId(id);
}

// ---- Transparency and description, kept in extended data ----

KaCmTransparency KaDbLayerTableRecord::transparency() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->cachedTransparency(this);
}

// The value is kept twice: as a 1071 item in the extended data and in the container that backs
// transparency(). Both have to be written, or a reader would get the old value from one of them.
// The missing database is reported as a result here, before appChain() could throw for it.
KaResult KaDbLayerTableRecord::setTransparency(const KaCmTransparency& transparency)
{
  if (!database())
    return eNoDatabase;
  assertWriteEnabled();
  KaResBufPtr pChain = appChain(this, kTransparencyApp);
  KaResBuf* pValue = pChain->next().get();
  while (pValue && pValue->restype() != 1071)
    pValue = pValue->next().get();
  if (!pValue)
  {
    KaResBufPtr pNew = KaResBuf::newRb(1071, KaInt32(0));
    // Linked into the chain before the raw pointer is taken: pNew goes at the end of the block,
    // and from then on the chain alone keeps the item alive.
    lastOf(pChain.get())->setNext(pNew.get());
    pValue = pNew.get();
  }
  pValue->setInt32(static_cast<KaInt32>(transparency.serializeOut()));
  setXData(pChain.get());
  Impl* pImpl = Impl::getImpl(this);
  if (pImpl->m_pTransparency.isNull())
    pImpl->m_pTransparency =
        KaRxObjectImpl<KaDbLayerTableRecordImplTransparencyContainer>::createObject();
  pImpl->m_pTransparency->setTransparency(transparency);
  return eOk;
}

// The description is the second 1000 string of the application's data; with 1001, 1000 "", 1000
// "Outer walls" it is "Outer walls". Fewer than two strings give an empty description.
KaString KaDbLayerTableRecord::description() const
{
  assertReadEnabled();
  KaResBufPtr pChain = xData(kDescriptionApp);
  if (pChain.isNull())
    return KaString();
  int strings = 0;
  for (KaResBuf* p = pChain->next().get(); p; p = p->next().get())
    if (p->restype() == 1000 && ++strings == 2)
      return p->getString();
  return KaString();
}

// Overwrites the second 1000 string and keeps the other items. A chain that is only the 1001 item
// first gets an empty string, since the text would otherwise sit in first place, where
// description() does not look.
void KaDbLayerTableRecord::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaResBufPtr pChain = appChain(this, kDescriptionApp);
  KaResBuf* pFirst = nullptr;
  KaResBuf* pSecond = nullptr;
  KaResBuf* pLast = pChain.get();
  for (KaResBuf* p = pChain.get(); p; p = p->next().get())
  {
    // If no second string is found, the loop ends with pLast on the chain's last item, which is
    // where the missing strings are appended.
    pLast = p;
    if (p->restype() != 1000)
      continue;
    if (!pFirst)
      pFirst = p;
    else
    {
      pSecond = p;
      break;
    }
  }
  auto appendAfter = [](KaResBuf* pAt, const KaString& text) {
    KaResBufPtr pNew = KaResBuf::newRb(1000, text);
    // The new item takes over the tail before it is linked in; the other way round, the rest of
    // the chain would be lost.
    pNew->setNext(pAt->next().get());
    pAt->setNext(pNew.get());
    return pNew.get();
  };
  if (!pFirst)
    pLast = pFirst = appendAfter(pLast, KaString());
  if (!pSecond)
    pSecond = appendAfter(pLast, KaString());
  pSecond->setString(description);
  setXData(pChain.get());
}

// ---- Per-viewport overrides ----

KaCmColor KaDbLayerTableRecord::color(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  KaResBufPtr pValue = seek(this, viewportId, kColorSlot, pIsOverride);
  if (pValue.isNull())
    return color();
  KaCmColor c;
  c.setColor(static_cast<KaUInt32>(pValue->getInt32()));
  return c;
}

KaDbObjectId KaDbLayerTableRecord::linetypeObjectId(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  KaResBufPtr pValue = seek(this, viewportId, kLinetypeSlot, pIsOverride);
  return pValue.isNull() ? linetypeObjectId() : pValue->getObjectId(database());
}

// The override stores the weight itself, unlike the layer's own field, which stores an index;
// hence the plain cast.
KaDb::LineWeight KaDbLayerTableRecord::lineWeight(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  KaResBufPtr pValue = seek(this, viewportId, kLineWeightSlot, pIsOverride);
  return pValue.isNull() ? lineWeight() : static_cast<KaDb::LineWeight>(pValue->getInt32());
}

KaDbObjectId KaDbLayerTableRecord::plotStyleNameId(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  KaResBufPtr pValue = seek(this, viewportId, kPlotStyleSlot, pIsOverride);
  return pValue.isNull() ? plotStyleNameId() : pValue->getObjectId(database());
}

KaString KaDbLayerTableRecord::plotStyleName(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  const KaDbObjectId id = plotStyleNameId(viewportId, pIsOverride);
  // Uses the colour the layer has in this viewport, which may be overridden even if the plot style
  // is not. pIsOverride speaks only of the plot style.
  return kadbPlotStyleName(database(), id, color(viewportId).colorIndex());
}

// The override passes through a signed 32-bit item; the casts here and in the setter keep the
// bits, so serializeIn() gets back what serializeOut() gave.
KaCmTransparency KaDbLayerTableRecord::transparency(const KaDbObjectId& viewportId, bool* pIsOverride) const
{
  KaResBufPtr pValue = seek(this, viewportId, kAlphaSlot, pIsOverride);
  if (pValue.isNull())
    return transparency();
  KaCmTransparency t;
  t.serializeIn(static_cast<KaUInt32>(pValue->getInt32()));
  return t;
}

// The colour is checked before anything is stored, as for the layer's own colour.
void KaDbLayerTableRecord::setColor(const KaCmColor& color, const KaDbObjectId& viewportId)
{
  kadbCheckLayerColor(color);
  set(this, viewportId, kColorSlot, KaResBuf::newRb(420, static_cast<KaInt32>(color.color())));
}

void KaDbLayerTableRecord::setLinetypeObjectId(const KaDbObjectId& id, const KaDbObjectId& viewportId)
{
  set(this, viewportId, kLinetypeSlot, KaResBuf::newRb(343, id));
}

void KaDbLayerTableRecord::setLineWeight(KaDb::LineWeight lineWeight, const KaDbObjectId& viewportId)
{
  set(this, viewportId, kLineWeightSlot, KaResBuf::newRb(91, static_cast<KaInt32>(lineWeight)));
}

void KaDbLayerTableRecord::setPlotStyleName(const KaDbObjectId& plotStyleId, const KaDbObjectId& viewportId)
{
  set(this, viewportId, kPlotStyleSlot, KaResBuf::newRb(344, plotStyleId));
}

void KaDbLayerTableRecord::setPlotStyleName(const KaString& name, const KaDbObjectId& viewportId)
{
  // Without a live viewport the name is set on the layer itself. Otherwise it has to be turned
  // into an id first, as overrides store ids, and a name that cannot be is reported by throwing.
  if (viewportId.isNull() || viewportId.isErased())
  {
    setPlotStyleName(name);
    return;
  }
  KaDbObjectId id;
  const KaResult res = kadbPlotStyleNameId(database(), name, id);
  if (res != eOk)
    throw KaError(res);
  setPlotStyleName(id, viewportId);
}

void KaDbLayerTableRecord::setTransparency(const KaCmTransparency& transparency, const KaDbObjectId& viewportId)
{
  set(this, viewportId, kAlphaSlot, KaResBuf::newRb(440, static_cast<KaInt32>(transparency.serializeOut())));
}

void KaDbLayerTableRecord::removeColorOverride(const KaDbObjectId& viewportId)
{
  remove(this, viewportId, kColorSlot);
}

void KaDbLayerTableRecord::removeLinetypeOverride(const KaDbObjectId& viewportId)
{
  remove(this, viewportId, kLinetypeSlot);
}

void KaDbLayerTableRecord::removeLineWeightOverride(const KaDbObjectId& viewportId)
{
  remove(this, viewportId, kLineWeightSlot);
}

void KaDbLayerTableRecord::removePlotStyleOverride(const KaDbObjectId& viewportId)
{
  remove(this, viewportId, kPlotStyleSlot);
}

void KaDbLayerTableRecord::removeTransparencyOverride(const KaDbObjectId& viewportId)
{
  remove(this, viewportId, kAlphaSlot);
}

void KaDbLayerTableRecord::removeViewportOverrides(const KaDbObjectId& viewportId)
{
  for (const OverrideSlot& slot : kSlots)
    remove(this, viewportId, slot);
}

// Drops the override records from the extension dictionary as a whole, which covers every viewport
// at once, whereas removeViewportOverrides() takes out one viewport's entries. A layer without the
// dictionary has nothing to remove, and none is created for it.
void KaDbLayerTableRecord::removeAllOverrides()
{
  const KaDbObjectId dictId = extensionDictionary();
  if (!dictId.isNull())
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
    if (!pDict.isNull())
      for (const OverrideSlot& slot : kSlots)
        if (pDict->has(KaString(*slot.key)))
          pDict->remove(KaString(*slot.key));
  }
  Impl::getImpl(this)->clearOverridesFlags();
}

bool KaDbLayerTableRecord::hasOverrides(const KaDbObjectId& viewportId) const
{
  for (const OverrideSlot& slot : kSlots)
    if (!kadbSeekOverride(this, viewportId, KaString(*slot.key), KaString(*slot.marker)).isNull())
      return true;
  return false;
}

// Looks only for a live record under one of the five keys, not at which viewports it lists;
// hasOverrides() answers for a single viewport.
bool KaDbLayerTableRecord::hasAnyOverrides() const
{
  const KaDbObjectId dictId = extensionDictionary();
  if (dictId.isNull())
    return false;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return false;
  for (const OverrideSlot& slot : kSlots)
  {
    const KaDbObjectId id = pDict->getAt(KaString(*slot.key));
    if (!id.isNull() && !id.isErased())
      return true;
  }
  return false;
}

// ---- Erasing ----

KaResult KaDbLayerTableRecord::subErase(bool erasing)
{
  if (erasing)
  {
    KaDbDatabase* pDb = database();
    if (getName() == L"0")
      return KaResult(116);
    if (pDb && objectId() == KaDbDatabaseFiling(pDb).header().getCLAYER())
      return KaResult(116);
  }
  return KaDbSymbolTableRecord::subErase(erasing);
}

KaResult KaDbLayerTableRecord::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}
