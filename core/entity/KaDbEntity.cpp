/*
 * Implements the properties that drawing entities share, with their values held in the
 * KaDbEntityImpl behind each entity. A typical setter asserts write access, stores through that
 * object and, on request, repeats the change on the contained entities through forEachSubentity.
 * Layer, linetype and material names are first looked up and then passed to the overloads that
 * take an id. Visibility asks an overrule first and writes its own undo records, which
 * applyPartialUndo reads back. setDatabaseDefaults fills properties not yet set from the
 * database's current values.
 */
#include "KaDbEntity.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbColor.h"
#include "KaDbColorNameDxfLoadResolver.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntityImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbPlotStyleRef.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbUndoFiler.h"
#include "KaDbUtils.h"
#include "KaEntityContainer.h"
#include "KaDbVisibilityOverrule.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbEntity, KaDbObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaDbEntityImpl* impl(const KaDbEntity* pEntity)
{
  return KaDbEntityImpl::getImpl(pEntity);
}

// Partial undo records of the entity class.
enum UndoOpcode : KaInt16
{
  // These numbers are written by the visibility setters and read by applyPartialUndo, so both
  // sides must change together.
  kUndoVisibility = 2,
  kUndoTempVisibility = 3,
};
} // namespace

KaDbEntity::KaDbEntity() : KaDbObject(new KaDbEntityImpl) {}

KaDbEntity::KaDbEntity(KaDbObjectImpl* pImpl) : KaDbObject(pImpl) {}

KaDbEntity::~KaDbEntity() = default;

// Calls f on each contained entity, opened for write, and does nothing for an entity without a
// container. A null id both starts and ends the walk. The next id is asked for after f has run, so
// f must leave the current entity's place in the list intact. The walk covers one level; going
// deeper is up to f.
void KaDbEntity::forEachSubentity(const std::function<void(KaDbEntity*)>& f)
{
  KaEntityContainer* pList = m_pImpl->entContainer();
  if (!pList)
    return;
  for (KaDbObjectId id = pList->entNext(KaDbObjectId()); !id.isNull(); id = pList->entNext(id))
  {
    KaDbEntityPtr pSub = KaDbEntity::cast(id.safeOpenObject(KaDb::kForWrite).get());
    if (!pSub.isNull())
      f(pSub.get());
  }
}

// ---- Colour ----

KaCmColor KaDbEntity::color() const
{
  assertReadEnabled();
  const KaDbEntityImpl* p = impl(this);
  // A colour object, when it can be opened, takes precedence over the stored colour. If the open
  // gives null, the result is built from m_color and carries the plain colour value without names.
  if (!p->colorObjectId().isNull())
  {
    KaDbObjectPtr pObject = p->colorObjectId().openObject(KaDb::kForRead);
    if (!pObject.isNull())
    {
      KaDbColorPtr pColor = pObject; // another class throws 63
      return pColor->cmColor();
    }
  }
  KaCmColor color;
  color.setColor(p->m_color.color());
  return color;
}

KaCmEntityColor KaDbEntity::entityColor() const
{
  assertReadEnabled();
  const KaDbEntityImpl* p = impl(this);
  if (!p->colorObjectId().isNull())
  {
    KaDbObjectPtr pObject = p->colorObjectId().openObject(KaDb::kForRead);
    if (!pObject.isNull())
    {
      KaDbColorPtr pColor = pObject;
      return pColor->entityColor();
    }
  }
  return p->m_color;
}

KaUInt16 KaDbEntity::colorIndex() const
{
  assertReadEnabled();
  // Reads the stored colour without opening the colour object; setColorId copies the object's
  // value into m_color, so the two start out equal.
  return static_cast<KaUInt16>(impl(this)->m_color.colorIndex());
}

KaDbObjectId KaDbEntity::colorId() const
{
  assertReadEnabled();
  return impl(this)->colorObjectId();
}

KaResult KaDbEntity::setColor(const KaCmColor& color, bool withSubentities)
{
  assertWriteEnabled(true, true);
  KaDbEntityImpl* p = impl(this);
  p->setColor(color);
  // This has to follow p->setColor, because resolve compares the colour object found with the
  // entity's m_color and clears the id when they differ. An entity without a database has no
  // colour dictionary to search, so the step is skipped.
  if (!color.colorName().isEmpty() && p->database())
    KaDbColorNameDxfLoadResolver::resolve(p, color.getDictionaryKey());
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setColor(color, false); });
  return eOk;
}

KaResult KaDbEntity::setColorIndex(KaUInt16 index, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setColorIndex(index);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setColorIndex(index, false); });
  return eOk;
}

KaResult KaDbEntity::setColorId(const KaDbObjectId& id, bool withSubentities)
{
  // The colour object is checked before anything changes: a failing open or another class throws.
  KaCmEntityColor value;
  if (!id.isNull())
  {
    KaDbColorPtr pColor = id.safeOpenObject(KaDb::kForRead);
    value = pColor->entityColor();
  }
  assertWriteEnabled(true, true);
  KaDbEntityImpl* p = impl(this);
  p->setColorId(id);
  // Keeps the stored colour in step with the object, for colorIndex and for readers that cannot
  // open the object. A null id leaves m_color untouched here.
  if (!id.isNull())
    p->m_color = value;
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setColorId(id, false); });
  return eOk;
}

// ---- Transparency ----

KaCmTransparency KaDbEntity::transparency() const
{
  assertReadEnabled();
  return impl(this)->transparency();
}

KaResult KaDbEntity::setTransparency(const KaCmTransparency& transparency, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setTransparency(transparency);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setTransparency(transparency, false); });
  return eOk;
}

// ---- Layer ----

KaString KaDbEntity::layer() const
{
  assertReadEnabled();
  return impl(this)->layerName();
}

KaDbObjectId KaDbEntity::layerId() const
{
  assertReadEnabled();
  return impl(this)->layerId();
}

KaResult KaDbEntity::setLayer(const KaString& name, bool withSubentities, bool acceptHiddenLayer)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    return eNoDatabase;
  // A missing table and a missing name end alike, in eKeyNotFound. This method returns its errors,
  // while the linetype and material setters that take a name throw theirs.
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get());
  const KaDbObjectId id = pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
  if (id.isNull())
    return eKeyNotFound;
  return setLayer(id, withSubentities, acceptHiddenLayer);
}

KaResult KaDbEntity::setLayer(const KaDbObjectId& id, bool withSubentities, bool acceptHiddenLayer)
{
  // Both ends of the move are checked: leaving a hidden layer is refused just as entering one is.
  // The test comes before the write assertion, so a refusal changes nothing.
  if (!acceptHiddenLayer)
  {
    const KaDbObjectId& current = impl(this)->m_layerId;
    if ((!current.isNull() && KaDbLayerTableRecord::isHidden(current)) || (!id.isNull() && KaDbLayerTableRecord::isHidden(id)))
      return KaResult(451);
  }
  assertWriteEnabled(true, true);
  impl(this)->setLayer(id);
  // Contained entities are moved with acceptHiddenLayer true, so one that sits on a hidden layer
  // does not stay behind.
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setLayer(id, false, true); });
  return eOk;
}

// ---- Linetype ----

KaString KaDbEntity::linetype() const
{
  assertReadEnabled();
  return impl(this)->linetypeName();
}

KaDbObjectId KaDbEntity::linetypeId() const
{
  assertReadEnabled();
  return impl(this)->linetypeId();
}

KaResult KaDbEntity::setLinetype(const KaString& name, bool withSubentities)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaSmartPtr<KaDbSymbolTable> pTable =
      KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  const KaDbObjectId id = pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
  // An unknown name throws result 37, so callers cannot rely on the return value alone as they can
  // with setLayer.
  if (id.isNull())
    throw KaError(KaResult(37));
  return setLinetype(id, withSubentities);
}

KaResult KaDbEntity::setLinetype(const KaDbObjectId& id, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setLinetype(id);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setLinetype(id, false); });
  return eOk;
}

double KaDbEntity::linetypeScale() const
{
  assertReadEnabled();
  return impl(this)->linetypeScale();
}

KaResult KaDbEntity::setLinetypeScale(double scale, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setLinetypeScale(scale);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setLinetypeScale(scale, false); });
  return eOk;
}

// ---- Material and visual styles ----

KaString KaDbEntity::material() const
{
  assertReadEnabled();
  return impl(this)->materialName();
}

KaDbObjectId KaDbEntity::materialId() const
{
  assertReadEnabled();
  return impl(this)->materialId();
}

KaResult KaDbEntity::setMaterial(const KaString& name, bool withSubentities)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pDb->getMaterialDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
  const KaDbObjectId id = pDict.isNull() ? KaDbObjectId() : pDict->getAt(name);
  if (id.isNull())
    throw KaError(KaResult(37));
  return setMaterial(id, withSubentities);
}

KaResult KaDbEntity::setMaterial(const KaDbObjectId& id, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setMaterial(id);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setMaterial(id, false); });
  return eOk;
}

KaDbObjectId KaDbEntity::visualStyleId(VisualStyleType type) const
{
  assertReadEnabled();
  // The type is checked against 0 to 2 before it is passed on as a selector. The getter throws for
  // a bad value, while setVisualStyle returns the same code.
  if (type < 0 || type > 2)
    throw KaError(eInvalidIndex);
  return impl(this)->visualStyleId(type);
}

KaResult KaDbEntity::setVisualStyle(const KaDbObjectId& id, VisualStyleType type, bool withSubentities)
{
  assertWriteEnabled(true, true);
  if (type < 0 || type > 2)
    return eInvalidIndex;
  impl(this)->setVisualStyle(id, type);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setVisualStyle(id, type, false); });
  return eOk;
}

const KaGiMapper* KaDbEntity::materialMapper() const
{
  assertReadEnabled();
  // The bare pointer owns nothing; materialMapperRef hands out the reference object itself.
  return impl(this)->materialMapper().get();
}

KaDbEntityImpl::MapperRef KaDbEntity::materialMapperRef() const
{
  assertReadEnabled();
  return impl(this)->materialMapper();
}

void KaDbEntity::setMaterialMapper(const KaGiMapper* pMapper, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setMaterialMapper(pMapper);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setMaterialMapper(pMapper, false); });
}

// ---- Lineweight and plot style ----

KaDb::LineWeight KaDbEntity::lineWeight() const
{
  assertReadEnabled();
  // The entity stores a small index rather than the weight, so reading converts it back.
  // setDatabaseDefaults does the opposite conversion when it writes the field directly.
  return KaDbUtils::lineWeightByIndex(impl(this)->m_lineWeightIndex);
}

KaResult KaDbEntity::setLineWeight(KaDb::LineWeight weight, bool withSubentities)
{
  assertWriteEnabled(true, true);
  impl(this)->setLineWeight(weight);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setLineWeight(weight, false); });
  return eOk;
}

KaString KaDbEntity::plotStyleName() const
{
  assertReadEnabled();
  KaDbDatabase* pDb = database();
  if (!pDb)
    return KaString();
  const KaDbEntityImpl* p = impl(this);
  // With PSTYLEMODE 0 the drawing uses named plot styles, and ByLayer and ByBlock are answered at
  // once. In the other mode these two types are passed over and the name comes from the stored id
  // and the colour index.
  if (!pDb->getPSTYLEMODE())
  {
    if (p->plotStyleNameType() == KaDb::kPlotStyleNameByLayer)
      return L"ByLayer";
    if (p->plotStyleNameType() == KaDb::kPlotStyleNameByBlock)
      return L"ByBlock";
  }
  return kadbPlotStyleName(pDb, p->storedPlotStyleId(), colorIndex());
}

KaDb::PlotStyleNameType KaDbEntity::getPlotStyleNameId(KaDbObjectId& id) const
{
  assertReadEnabled();
  KaDbEntityImpl* p = impl(this);
  const KaDb::PlotStyleNameType type = p->plotStyleNameType();
  // The id is cleared for the types that do not name a style, so a caller never sees a leftover
  // value in it.
  id = type == KaDb::kPlotStyleNameById ? p->plotStyleId() : KaDbObjectId();
  return type;
}

KaResult KaDbEntity::setPlotStyleName(const KaString& name, bool withSubentities)
{
  assertWriteEnabled(true, true);
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  // Named styles cannot be assigned in a drawing with colour-dependent plotting; both overloads
  // then return 288 before anything is stored.
  if (pDb->getPSTYLEMODE())
    return KaResult(288);
  KaDb::PlotStyleNameType type = KaDb::kPlotStyleNameById;
  KaDbObjectId id;
  if (name.iCompare(L"ByLayer") == 0)
    type = KaDb::kPlotStyleNameByLayer;
  else if (name.iCompare(L"ByBlock") == 0)
    type = KaDb::kPlotStyleNameByBlock;
  else
  {
    const KaResult res = kadbPlotStyleNameId(pDb, name, id);
    // An unknown name does not stop the call: the type stays kPlotStyleNameById and the id is
    // stored as the lookup left it. Other failures are returned before the entity changes.
    if (res != eOk && res != eKeyNotFound)
      return res;
  }
  impl(this)->setPlotStyleName(type, id);
  // The contained entities get the type and id already worked out, so the name is looked up once.
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setPlotStyleName(type, id, false); });
  return eOk;
}

KaResult KaDbEntity::setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id, bool withSubentities)
{
  assertWriteEnabled(true, true);
  KaDbDatabase* pDb = database();
  // Unlike the overload that takes a name, this one accepts an entity without a database, as there
  // is nothing to look up.
  if (pDb && pDb->getPSTYLEMODE())
    return KaResult(288);
  impl(this)->setPlotStyleName(type, id);
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setPlotStyleName(type, id, false); });
  return eOk;
}

// ---- Visibility and shadows ----

KaDb::Visibility KaDbEntity::visibility() const
{
  assertReadEnabled();
  // An overrule replaces the answer completely. subVisibility holds the entity's own answer and
  // makes no read check itself, relying on the one above.
  if (KaDbVisibilityOverrule* pOverrule = KaDbVisibilityOverrule::first(this))
    return pOverrule->visibility(this);
  return subVisibility();
}

KaDb::Visibility KaDbEntity::subVisibility() const
{
  const KaDbEntityImpl* p = impl(this);
  // Either flag hides the entity: one that is visible in itself but temporarily hidden still
  // reports kInvisible.
  return p->isInvisible() || p->isTempInvisible() ? KaDb::kInvisible : KaDb::kVisible;
}

KaResult KaDbEntity::setVisibility(KaDb::Visibility visibility, bool withSubentities)
{
  // The overrule is asked before write access is asserted; without one, subSetVisibility makes
  // that check.
  if (KaDbVisibilityOverrule* pOverrule = KaDbVisibilityOverrule::first(this))
    return pOverrule->setVisibility(this, visibility, withSubentities);
  return subSetVisibility(visibility, withSubentities);
}

KaResult KaDbEntity::subSetVisibility(KaDb::Visibility visibility, bool withSubentities)
{
  assertWriteEnabled(false, true);
  KaDbEntityImpl* p = impl(this);
  // The old state has to be written before it is changed below. An entity without an id writes no
  // record. The order is class, opcode, old flag, withSubentities, and applyPartialUndo must read
  // it the same way: hiding a visible entity writes 2 and false, and undoing reads false and shows
  // it again.
  if (KaDbDwgFiler* pUndo = objectId().isNull() ? nullptr : undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pUndo)->wrClass(KaDbEntity::desc());
    pUndo->wrInt16(kUndoVisibility);
    pUndo->wrBool(p->isInvisible());
    pUndo->wrBool(withSubentities);
  }
  // The argument here means visible, the reverse of the isInvisible flag saved above.
  p->setVisibility(visibility == KaDb::kVisible);
  // Going through setVisibility rather than subSetVisibility lets each contained entity's own
  // overrule take part.
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setVisibility(visibility, false); });
  return eOk;
}

KaDb::Visibility KaDbEntity::tempVisibility() const
{
  assertReadEnabled();
  return impl(this)->isTempInvisible() ? KaDb::kInvisible : KaDb::kVisible;
}

void KaDbEntity::setTempVisibility(KaDb::Visibility visibility)
{
  assertWriteEnabled(false, true);
  KaDbEntityImpl* p = impl(this);
  // Works like the record in subSetVisibility but holds a single flag, since the temporary state
  // is not passed on to contained entities.
  if (KaDbDwgFiler* pUndo = objectId().isNull() ? nullptr : undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pUndo)->wrClass(KaDbEntity::desc());
    pUndo->wrInt16(kUndoTempVisibility);
    pUndo->wrBool(p->isTempInvisible());
  }
  p->setTempInvisible(visibility == KaDb::kInvisible);
}

bool KaDbEntity::castShadows() const
{
  assertReadEnabled();
  return impl(this)->castShadows();
}

void KaDbEntity::setCastShadows(bool on)
{
  assertWriteEnabled(true, true);
  impl(this)->setCastShadows(on);
}

bool KaDbEntity::receiveShadows() const
{
  assertReadEnabled();
  return impl(this)->receiveShadows();
}

void KaDbEntity::setReceiveShadows(bool on)
{
  assertWriteEnabled(true, true);
  impl(this)->setReceiveShadows(on);
}

void KaDbEntity::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  // Records carry the class that wrote them; one from another class goes to the base unread, so
  // its opcode is still next in the filer.
  if (pClass != KaDbEntity::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  switch (pFiler->rdInt16())
  {
  case kUndoVisibility:
  {
    const bool invisible = pFiler->rdBool();
    const bool withSubentities = pFiler->rdBool();
    // Undo runs through the ordinary setter, so overrules apply and the reversal is itself
    // recorded when there is an undo filer.
    setVisibility(invisible ? KaDb::kInvisible : KaDb::kVisible, withSubentities);
    break;
  }
  case kUndoTempVisibility:
    setTempVisibility(pFiler->rdBool() ? KaDb::kInvisible : KaDb::kVisible);
    break;
  default:
    break;
  }
}

// ---- Defaults and copies ----

void KaDbEntity::setPropertiesFrom(const KaDbEntity* pSource, bool withSubentities)
{
  assertWriteEnabled(true, true);
  pSource->assertReadEnabled();
  impl(this)->setPropertiesFrom(impl(pSource));
  // Contained entities copy from the same source entity, not from its matching parts.
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setPropertiesFrom(pSource, false); });
}

void KaDbEntity::setDatabaseDefaults(KaDbDatabase* pDb, bool withSubentities)
{
  assertWriteEnabled(true, true);
  KaDbEntityImpl* p = impl(this);
  // An entity that already has a database keeps it: a null pDb then means that database, and a
  // different one throws. Without a database of its own, the entity needs pDb.
  if (p->database())
  {
    if (pDb && pDb != p->database())
      throw KaError(eWrongDatabase);
    pDb = p->database();
  }
  else if (!pDb)
    throw KaError(eNoDatabase);
  // The database must be set before the colour below, because setColor binds a colour-book name
  // only when the entity has one.
  p->setDatabase(pDb);
  // Values already chosen are kept. Ids count as unset when null; the other properties have a bit
  // in m_propertiesSet, since a number such as a scale cannot show whether it was ever assigned.
  if (p->m_layerId.isNull())
    p->setLayer(pDb->getCLAYER());
  if (p->storedLinetypeId().isNull())
    p->setLinetype(pDb->getCELTYPE(), false);
  if (p->storedMaterialId().isNull())
    p->setMaterial(pDb->getCMATERIAL());
  if (!(p->m_propertiesSet & KaDbEntityImpl::kColorSet))
    setColor(pDb->getCECOLOR(), false);
  if (!(p->m_propertiesSet & KaDbEntityImpl::kLinetypeScaleSet))
    p->storeLinetypeScale(pDb->getCELTSCALE());
  if (!(p->m_propertiesSet & KaDbEntityImpl::kLineWeightSet))
    p->m_lineWeightIndex = static_cast<KaInt8>(KaDbUtils::lineWeightIndex(pDb->getCELWEIGHT()));
  if (!(p->m_propertiesSet & KaDbEntityImpl::kPlotStyleSet))
    p->setPlotStyleNameType(pDb->getCEPSNTYPE());
  if (p->storedPlotStyleId().isNull())
    p->setPlotStyleId(pDb->getCEPSNID());
  // Visibility and the shadow flags have no such test and are overwritten on each call.
  p->setInvisible(false);
  p->setShadowsFlags(static_cast<KaUInt8>(pDb->getCSHADOW()));
  if (!(p->m_propertiesSet & KaDbEntityImpl::kThicknessSet))
    p->setThickness(pDb->getTHICKNESS());
  if (!(p->m_propertiesSet & KaDbEntityImpl::kTransparencySet))
    p->storeTransparency(pDb->getCETRANSPARENCY());
  // Passing true here, where other setters pass false, carries the defaults down through nested
  // containers.
  if (withSubentities)
    forEachSubentity([&](KaDbEntity* pSub) { pSub->setDatabaseDefaults(pDb, true); });
  // The hook comes last, so an override finds the common properties already filled in.
  subSetDatabaseDefaults(pDb, withSubentities);
}

void KaDbEntity::subSetDatabaseDefaults(KaDbDatabase*, bool) {}

// Climbs the owners from the direct one and returns the first block table record, or null when the
// chain ends without one. An owner whose class cannot be told also stops the climb, and its id is
// returned.
KaDbObjectId KaDbEntity::blockId() const
{
  // The record's descriptor is a slot of the fixed classes: read directly, not looked up by name each call.
  const KaRxClass* pBlockRecord = KaDbBlockTableRecord::desc();
  KaDbObjectId id = ownerId();
  // A damaged file's owners can lead round in a ring: a second walker at half the pace meets the first there.
  const KaDbStub* pSlow = id;
  bool slowSteps = false;
  while (!id.isNull())
  {
    KaRxClass* pClass = id.objectClass();
    if (!pClass || (pBlockRecord && pClass->isDerivedFrom(pBlockRecord)))
      break;
    KaDbStub* pStub = id;
    id = KaDbObjectId(pStub->owner());
    // The slow walker moves on every second round. With two owners A and B that own each other,
    // both walkers start at A; the fast one goes B, A, B while the slow one goes A, B, B, and they
    // meet in the third round. An owner that owns itself is caught in the first.
    if (slowSteps)
      pSlow = pSlow->owner();
    slowSteps = !slowSteps;
    if (static_cast<const KaDbStub*>(id) == pSlow)
      return KaDbObjectId(); // in no block
  }
  return id;
}

KaResult KaDbEntity::subOpen(KaDb::OpenMode mode)
{
  constexpr KaResult kOnLockedLayer = static_cast<KaResult>(95);
  // Opening for notification is held to the same rule as opening for write; reading is open on a
  // locked layer too.
  if (mode != KaDb::kForWrite && mode != KaDb::kForNotify)
    return eOk;
  // Locked layers refuse changes only where the host honours them; the program's host does not.
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (!pHost || !pHost->getHonourLockedLayer())
    return eOk;
  const KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(impl(this)->layerId().openObject(KaDb::kForRead).get());
  // A layer that cannot be opened counts as unlocked.
  return !pLayer.isNull() && pLayer->isLocked() ? kOnLockedLayer : eOk;
}

KaResult KaDbEntity::subErase(bool erasing)
{
  return KaDbObject::subErase(erasing);
}

KaString KaDbEntity::dxfTypeName() const
{
  const KaRxClass* pClass = isA();
  if (!pClass)
    return KaString(L"?");
  // Classes without a DXF name fall back to their class name, so the text is usable in messages
  // for custom classes too.
  return pClass->dxfName().isEmpty() ? pClass->name() : pClass->dxfName();
}

KaString KaDbEntity::warningName() const
{
  // A line with handle 1A3 reads "LINE handle 1A3".
  return dxfTypeName() + L" handle " + objectId().getHandle().ascii();
}
