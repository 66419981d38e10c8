#include "KaDbEntityImpl.h"

#include "KaDbColor.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbUtils.h"

#include <algorithm>
#include <iterator>

namespace
{
// The default a null field stands for: kept in the field when it is of our drawing.
KaDbObjectId resolve(KaDbObjectId& field, KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*get)())
{
  if (!field.isNull() || !pDb)
    return field;
  const KaDbObjectId def = kadbStandardIdOrNull(pDb, get);
  if (!def.isNull() && def.database() == pDb)
    field = def;
  return def;
}
} // namespace

// The record is repeated for every entity of a drawing: a field more is felt in every load.
static_assert(sizeof(void*) != 8 || sizeof(KaDbEntityImpl) == 72, "entity record grew");

KaDbEntityImpl::KaDbEntityImpl()
{
  setFlag(kObjModifiedGraphics, true);
}

namespace
{
struct EntityRead
{
  const KaDbEntityImpl* pImpl;
  KaDbDxfReadState state;
};

// The entities of this thread whose DXF groups are being read, the innermost last: one or two at a time.
// Asked at every group of a read: trivially destroyed, so that no guard is checked on each use. Past the
// few in place they all go to the heap, freed when the last read ends.
struct EntityReads
{
  EntityRead few[4];
  EntityRead* pMore;
  unsigned count;
  unsigned capacity;

  EntityRead* begin() { return pMore ? pMore : few; }
  EntityRead* end() { return begin() + count; }
  void push(const EntityRead& read)
  {
    if (!pMore && count == std::size(few))
      grow(2 * count);
    else if (pMore && count == capacity)
      grow(2 * capacity);
    begin()[count++] = read;
  }
  // Apart from push, so that the common push saves no registers for it.
  [[gnu::noinline]] void grow(unsigned n)
  {
    auto* p = new EntityRead[n];
    std::copy(begin(), end(), p);
    delete[] pMore;
    pMore = p;
    capacity = n;
  }
  void forget(const KaDbEntityImpl* pImpl)
  {
    // An entity is in the list once; mostly the innermost read ends.
    if (count != 0 && begin()[count - 1].pImpl == pImpl && (--count != 0 || !pMore))
      return;
    forgetOther(pImpl);
  }
  [[gnu::noinline]] void forgetOther(const KaDbEntityImpl* pImpl)
  {
    count = static_cast<unsigned>(
        std::remove_if(begin(), end(), [pImpl](const EntityRead& read) { return read.pImpl == pImpl; }) - begin());
    if (count == 0 && pMore)
    {
      delete[] pMore;
      pMore = nullptr;
      capacity = 0;
    }
  }
};
constinit thread_local EntityReads t_entitiesRead{};

EntityRead* findRead(const KaDbEntityImpl* pImpl)
{
  EntityReads& reads = t_entitiesRead;
  for (EntityRead* p = reads.end(); p != reads.begin();)
    if ((--p)->pImpl == pImpl)
      return p;
  return nullptr;
}

void forgetRead(const KaDbEntityImpl* pImpl)
{
  t_entitiesRead.forget(pImpl);
}
} // namespace

KaDbEntityImpl::~KaDbEntityImpl()
{
  // The rarely set parts go with the entity level, before the object level's side record.
  if (sideExtension())
    setSideExtension(nullptr);
  if (t_entitiesRead.count)
    forgetRead(this);
}

KaDbDxfReadState KaDbEntityImpl::dxfReadState() const
{
  if (!t_entitiesRead.count)
    return KaDbDxfReadState();
  const EntityRead* pRead = findRead(this);
  return pRead ? pRead->state : KaDbDxfReadState();
}

void KaDbEntityImpl::setDxfReadSection(int section)
{
  if (EntityRead* pRead = t_entitiesRead.count ? findRead(this) : nullptr)
    pRead->state.section = section;
  else
    setDxfReadState(KaDbDxfReadState{section, nullptr});
}

void KaDbEntityImpl::setDxfReadState(const KaDbDxfReadState& state)
{
  // Twice for every entity read: its start, mostly with no other read open, and its end, mostly the innermost.
  EntityReads& reads = t_entitiesRead;
  if (state.section < 0 && !state.pObject)
  {
    if (reads.count)
      reads.forget(this);
  }
  else if (EntityRead* pRead = reads.count ? findRead(this) : nullptr)
    pRead->state = state;
  else
    reads.push({this, state});
}

namespace
{
const KaString& noName()
{
  static const KaString empty;
  return empty;
}

const KaDbObjectId& noId()
{
  static const KaDbObjectId null;
  return null;
}
} // namespace

const KaString& KaDbEntityImpl::carriedLayerName() const
{
  const Extras* p = extrasOrNull();
  return p ? p->carriedLayer : noName();
}

const KaString& KaDbEntityImpl::carriedLinetypeName() const
{
  const Extras* p = extrasOrNull();
  return p ? p->carriedLinetype : noName();
}

void KaDbEntityImpl::setCarriedLayerName(const KaString& name)
{
  if (extrasOrNull() || !name.isEmpty())
    extras().carriedLayer = name;
}

void KaDbEntityImpl::setCarriedLinetypeName(const KaString& name)
{
  if (extrasOrNull() || !name.isEmpty())
    extras().carriedLinetype = name;
}

const KaDbObjectId& KaDbEntityImpl::colorObjectId() const
{
  const Extras* p = extrasOrNull();
  return p ? p->colorId : noId();
}

void KaDbEntityImpl::setColorObjectId(const KaDbObjectId& id)
{
  if (extrasOrNull() || !id.isNull())
    extras().colorId = id;
}

const KaBinaryData& KaDbEntityImpl::grData() const
{
  static const KaBinaryData none;
  const Extras* p = extrasOrNull();
  return p ? p->grData : none;
}

const KaDbObjectId& KaDbEntityImpl::visualStyleId(int type) const
{
  const Extras* p = extrasOrNull();
  return p ? p->visualStyleIds[type] : noId();
}

void KaDbEntityImpl::setVisualStyleId(int type, const KaDbObjectId& id)
{
  if (extrasOrNull() || !id.isNull())
    extras().visualStyleIds[type] = id;
}

KaDbEntityImpl* KaDbEntityImpl::getImpl(const KaDbEntity* pEntity)
{
  return static_cast<KaDbEntityImpl*>(KaDbObjectImpl::getImpl(pEntity));
}

KaDbObjectId KaDbEntityImpl::layerId()
{
  return m_layerId.isNull() ? resolve(m_layerId, database(), &KaDbDatabase::getLayerZeroId) : m_layerId;
}

KaDbObjectId KaDbEntityImpl::linetypeId()
{
  return m_linetypeId.isNull() ? resolve(m_linetypeId, database(), &KaDbDatabase::getLinetypeByLayerId) : m_linetypeId;
}

KaDbObjectId KaDbEntityImpl::materialId()
{
  const wchar_t* const names[] = {L"ByLayer", L"ByBlock", L"Global"};
  const int flags = materialFlags();
  const KaDbObjectId stored = storedMaterialId();
  if (!stored.isNull() || !database() || flags < 0 || flags > 2)
    return stored;
  // Looked up, never made: reading an entity's material (a file write among them) leaves the drawing as it is.
  // ByLayer, nearly every entity's, is not stored: the null id of flags 0 reads as it.
  const KaDbObjectId def = kadbStandardMaterialOrNull(database(), names[flags]);
  if (flags != 0 && !def.isNull() && def.database() == database())
    setMaterialId(def);
  return def;
}

KaString KaDbEntityImpl::layerName()
{
  const KaDbObjectId id = layerId();
  return id.isNull() ? KaString() : KaDbSymUtil::getSymbolName(id);
}

KaString KaDbEntityImpl::linetypeName()
{
  const KaDbObjectId id = linetypeId();
  return id.isNull() ? KaString() : KaDbSymUtil::getSymbolName(id);
}

KaString KaDbEntityImpl::materialName()
{
  // Materials have no class of their own yet: the name is the material dictionary's key of the id.
  const KaDbObjectId id = materialId();
  if (id.isNull() || !database())
    return KaString();
  KaDbObjectId dictId;
  try
  {
    dictId = database()->getMaterialDictionaryId(false);
  }
  catch (const KaError&)
  {
    return KaString();
  }
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  return pDict.isNull() ? KaString() : pDict->nameAt(id);
}

void KaDbEntityImpl::setColorIndex(KaUInt16 index)
{
  m_color.setColorIndex(static_cast<KaInt16>(index));
  setColorObjectId(KaDbObjectId());
  if (index != KaCmEntityColor::kACInone)
    m_propertiesSet |= kColorSet;
}

void KaDbEntityImpl::setColor(const KaCmColor& color)
{
  m_color = color.entityColor();
  setColorObjectId(KaDbObjectId());
  m_propertiesSet |= kColorSet;
}

void KaDbEntityImpl::setColorId(const KaDbObjectId& id)
{
  setColorObjectId(id);
  m_propertiesSet |= kColorSet;
}

void KaDbEntityImpl::setLayer(const KaDbObjectId& id)
{
  if (!database() && !id.isNull())
    setDatabase(id.originalDatabase());
  m_layerId = id;
}

void KaDbEntityImpl::setPropertiesFrom(KaDbEntityImpl* pSource)
{
  if (pSource->database())
    setDatabase(pSource->database());
  m_propertiesSet = static_cast<KaUInt8>((pSource->m_propertiesSet & ~kPaperSpaceAsRead) | (m_propertiesSet & kPaperSpaceAsRead));
  m_layerId = pSource->m_layerId;
  m_color = pSource->m_color;
  setColorObjectId(pSource->colorObjectId());
  storeTransparency(pSource->transparency());
  storeLinetypeScale(pSource->linetypeScale());
  m_lineWeightIndex = pSource->m_lineWeightIndex;
  setLinetype(pSource->linetypeId(), false);
  m_plotStyleId = pSource->m_plotStyleId;
  setPlotStyleNameType(pSource->plotStyleNameType());
  m_entityFlags = pSource->m_entityFlags & kPersistentFlags;
  setMaterialId(pSource->storedMaterialId());
  setThickness(pSource->thickness());
}

void KaDbEntityImpl::setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id)
{
  if (type == KaDb::kPlotStyleNameById)
    m_plotStyleId = id;
  setPlotStyleNameType(type);
}

void KaDbEntityImpl::setLinetypeScale(double scale)
{
  storeLinetypeScale(scale);
  m_propertiesSet |= kLinetypeScaleSet;
}

void KaDbEntityImpl::setVisibility(bool visible)
{
  setInvisible(!visible);
}

void KaDbEntityImpl::setLineWeight(KaDb::LineWeight weight)
{
  m_lineWeightIndex = static_cast<KaInt8>(KaDbUtils::lineWeightIndex(weight));
  m_propertiesSet |= kLineWeightSet;
}

void KaDbEntityImpl::setMaterial(const KaDbObjectId& id)
{
  if (!database() && !id.isNull())
    setDatabase(id.originalDatabase());
  bool current = id.isNull();
  if (!current && database())
    current = id == database()->getCMATERIAL();
  setMaterialFlags(current ? 0 : 3);
  // ByLayer, nearly every entity's material, is kept as nothing: the null id of flags 0 reads as it.
  const bool byLayer = current && !id.isNull() && id == kadbStandardMaterialOrNull(database(), L"ByLayer");
  setMaterialId(byLayer ? KaDbObjectId() : id);
}

void KaDbEntityImpl::setVisualStyle(const KaDbObjectId& id, int type)
{
  setVisualStyleId(type, id);
}

void KaDbEntityImpl::setTransparency(const KaCmTransparency& transparency)
{
  storeTransparency(transparency);
  m_propertiesSet |= kTransparencySet;
}

KaUInt8* KaDbEntityImpl::getGrDataBuffer(KaUInt32 size)
{
  if (!size)
  {
    if (Extras* p = extrasOrNull())
      p->grData.clear();
    return nullptr;
  }
  KaBinaryData& data = extras().grData;
  data.resize(size);
  return data.asArrayPtr();
}

const KaUInt8* KaDbEntityImpl::getGrData(KaUInt32& length) const
{
  const KaBinaryData& data = grData();
  length = static_cast<KaUInt32>(data.size());
  return length ? data.getPtr() : nullptr;
}

bool KaDbEntityImpl::hasByLayerMaterial()
{
  const KaDbObjectId stored = storedMaterialId();
  if (stored.isNull())
    return materialFlags() == 0;
  return database() && stored == kadbStandardIdOrNull(database(), &KaDbDatabase::byLayerMaterialId);
}

bool KaDbEntityImpl::hasByBlockMaterial()
{
  const KaDbObjectId stored = storedMaterialId();
  if (stored.isNull())
    return materialFlags() == 1;
  return database() && stored == kadbStandardIdOrNull(database(), &KaDbDatabase::byBlockMaterialId);
}

bool KaDbEntityImpl::hasGlobalMaterial()
{
  const KaDbObjectId stored = storedMaterialId();
  if (stored.isNull())
    return materialFlags() == 2;
  return database() && stored == kadbStandardIdOrNull(database(), &KaDbDatabase::globalMaterialId);
}

bool KaDbEntityImpl::hasLinetypeByLayer()
{
  if (m_linetypeId.isNull())
    return true;
  KaDbDatabase* pDb = m_linetypeId.database();
  return pDb && m_linetypeId == kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId);
}

bool KaDbEntityImpl::hasLinetypeByBlock()
{
  KaDbDatabase* pDb = m_linetypeId.isNull() ? nullptr : m_linetypeId.database();
  return pDb && m_linetypeId == kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByBlockId);
}

bool KaDbEntityImpl::hasLinetypeContinuous()
{
  KaDbDatabase* pDb = m_linetypeId.isNull() ? nullptr : m_linetypeId.database();
  return pDb && m_linetypeId == kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeContinuousId);
}

void KaDbEntityImpl::attachEntityStub(const KaDbObjectId& previous, const KaDbObjectId& next)
{
  if (previous.isNull() && next.isNull())
  {
    m_pStub.reset();
    return;
  }
  // Neighbours at the handles either side of its own, in its own drawing, are found again by their handles
  // (see linksOf): a save of 2000 or older links most entities so, and their records took a model space's
  // worth of memory.
  const KaDbStub* pOwn = m_id;
  const KaDbStub* pPrevious = previous;
  const KaDbStub* pNext = next;
  if (pOwn && pPrevious && pNext && previous.originalDatabase() == m_id.originalDatabase() &&
      next.originalDatabase() == m_id.originalDatabase() &&
      static_cast<KaUInt64>(pPrevious->getHandle()) + 1 == static_cast<KaUInt64>(pOwn->getHandle()) &&
      static_cast<KaUInt64>(pOwn->getHandle()) + 1 == static_cast<KaUInt64>(pNext->getHandle()))
  {
    attachAdjacentLinks();
    return;
  }
  if (!m_pStub || hasAdjacentLinks())
    m_pStub.reset(new KaEntityStub);
  m_pStub->m_previous = previous;
  m_pStub->m_next = next;
}

void KaDbEntityImpl::linksOf(const KaEntityStub* pStub, const KaDbObjectId& ownId, KaDbObjectId& previous,
                             KaDbObjectId& next)
{
  if (pStub != KaEntityStub::adjacentMark())
  {
    previous = pStub ? pStub->m_previous : KaDbObjectId();
    next = pStub ? pStub->m_next : KaDbObjectId();
    return;
  }
  // The handle and tree of the id itself, as the read knew them (a redirection or a database record
  // changed later does not move the neighbours).
  const KaDbStub* pOwn = ownId;
  KaDbDatabase* pDb = ownId.originalDatabase();
  const KaUInt64 own = pOwn ? static_cast<KaUInt64>(pOwn->getHandle()) : 0;
  previous = pDb ? pDb->getKaDbObjectId(KaDbHandle(own - 1), false, 0) : KaDbObjectId();
  next = pDb ? pDb->getKaDbObjectId(KaDbHandle(own + 1), false, 0) : KaDbObjectId();
}

bool KaDbEntityImpl::entityLinks(KaDbObjectId& previous, KaDbObjectId& next) const
{
  linksOf(m_pStub.get(), m_id, previous, next);
  return m_pStub != nullptr;
}

void KaDbEntityImpl::setModified(bool modified)
{
  KaDbObjectImpl::setModified(modified);
  setFlag(kObjModifiedGraphics, modified);
  if (modified)
    m_entityFlags &= kPersistentFlags;
  else
    setFlag(kObjModifiedXData, false);
}
