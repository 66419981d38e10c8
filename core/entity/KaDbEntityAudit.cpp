// The audit of the common part of every entity, and the colour audit other audits use.
#include "KaDbEntityImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbAuditSound.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbEntityAudit.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbMaterial.h"
#include "KaDbMissingLayerDxfLoadResolver.h"
#include "KaDbSymbolTable.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"

#include <cmath>
#include <cstdint>

bool kaDbAuditColorIndex(KaInt16& index, KaDbAuditInfo* pAudit, KaDbHostAppServices* pHost, const KaDbObject* pObject,
                         unsigned messageId, const KaString& messageArgument)
{
  if (index >= 0 && index <= 256)
    return true;
  pAudit->errorsFound(1);
  if (pHost)
  {
    KaString name = pObject ? kaDbGetObjectName(pObject) : KaString();
    if (messageId != 0)
      name += L": " + pHost->formatMessage(messageId, messageArgument.c_str());
    pAudit->printError(name, pHost->formatMessage(587, static_cast<int>(static_cast<KaUInt16>(index))),
                       pHost->formatMessage(589), pHost->formatMessage(615));
  }
  if (pAudit->fixErrors())
  {
    index = KaCmEntityColor::kACIbyLayer;
    pAudit->errorsFixed(1);
  }
  return false;
}

bool kaDbAuditColor(KaCmColor& color, KaDbAuditInfo* pAudit, KaDbHostAppServices* pHost, const KaDbObject* pObject,
                    unsigned messageId, const KaString& messageArgument)
{
  if (color.colorMethod() != KaCmEntityColor::kByACI)
    return true;
  KaInt16 index = color.colorIndex();
  const bool valid = kaDbAuditColorIndex(index, pAudit, pHost, pObject, messageId, messageArgument);
  if (!valid && pAudit->fixErrors())
    color.setColorMethod(KaCmEntityColor::kByLayer);
  return valid;
}

namespace
{
KaDbHostAppServices* hostOf(const KaDbObjectId& id)
{
  KaDbDatabase* pDb = id.isNull() ? nullptr : id.database();
  return pDb ? pDb->appServices() : nullptr;
}

// One finding of the planar audit: on the audit context, or as a host warning without one.
void reportPlanar(KaDbAuditInfo* pAudit, KaDbHostAppServices* pHost, const KaDbObjectId& id, const KaString& value,
                  unsigned validation, unsigned repair)
{
  if (!pHost)
    return;
  const KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  if (pAudit)
    pAudit->printError(pObject.get(), value, pHost->formatMessage(validation), pHost->formatMessage(repair));
  else
    pHost->warning(kaDbGetObjectName(pObject.get()) + L":\n" + value);
}
} // namespace

KaGeVector3d kaDbCheckNormal(const KaGeVector3d& normal, KaDbAuditInfo* pAudit, const KaDbObjectId& id)
{
  // Pre-scaled so that a huge component does not overflow the squared length.
  KaGeVector3d v = normal;
  double scale = 1.0;
  const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  if (finite)
    for (double KaGeVector3d::*c : {&KaGeVector3d::x, &KaGeVector3d::y, &KaGeVector3d::z})
      if (const double a = std::fabs(v.*c); a > 1.0)
      {
        v = v / a;
        scale *= a;
      }
  const double squared = v.lengthSqrd();
  if (finite && scale - 1.0 <= 1e-8 && std::fabs(squared - 1.0) <= 2e-8)
    return v;
  const double length = finite ? scale * std::sqrt(squared) : 0.0;
  const bool zero = !(length >= 2e-8);
  if (KaDbHostAppServices* pHost = hostOf(id))
  {
    if (pAudit)
    {
      pAudit->errorsFound(1);
      if (pAudit->fixErrors())
        pAudit->errorsFixed(1);
    }
    reportPlanar(pAudit, pHost, id, pHost->formatMessage(777, normal.x, normal.y, normal.z), 563, zero ? 575 : 790);
  }
  return zero ? KaGeVector3d::kZAxis : normal / length;
}

void kaDbAuditPlanar(KaDbAuditInfo* pAudit, const KaDbObjectId& id, KaGeVector3d& normal, double& thickness)
{
  const KaGeVector3d corrected = kaDbCheckNormal(normal, pAudit, id);
  // Stored whenever fixing, so that a normal reported once is never reported again.
  if (pAudit->fixErrors())
    normal = corrected;
  if (!(thickness < 0.0))
    return;
  pAudit->errorsFound(1);
  if (KaDbHostAppServices* pHost = hostOf(id))
    reportPlanar(pAudit, pHost, id, pHost->formatMessage(791), 554, 792);
  if (pAudit->fixErrors())
  {
    thickness = 0.0;
    pAudit->errorsFixed(1);
  }
}

namespace
{
// Whether the id opens as an object of the class.
template <class T>
bool opensAs(const KaDbObjectId& id)
{
  if (id.isNull())
    return false;
  try
  {
    return !T::cast(id.openObject(KaDb::kForRead).get()).isNull();
  }
  catch (const KaError&)
  {
    return false;
  }
}
// What the common-part checks remember per record in one audit.
enum SoundKind : unsigned
{
  kSoundPlotStyle = 1,
  kSoundLinetype = 2,
  kSoundLayer = 3,
  kSoundMaterial = 4
};

// A record found sound earlier in this audit stays so unless erased since; only sound ones are
// remembered, so every repair is still found, reported and made for each entity.
bool knownSound(KaDbAuditInfo* pAudit, const KaDbObjectId& id, unsigned kind)
{
  return kaDbAuditFoundSound(pAudit, static_cast<KaDbStub*>(id), kind) && !id.isErased();
}

// What the common-part checks found sound in one audit (its context, while no context has ended since), kept
// here for the entities that follow: the drawing's ByLayer linetype, which a null field stands for, and the
// layers found sound last, a few by their stub's hash. Most entities of a drawing lean on a handful of
// records: one look here spares the context's set. Each is taken only while its record stays unerased, as the
// context's set would give it; the ByLayer linetype only for the drawing it was found for, as the drawing's
// own look-up would give it again.
struct KnownSound
{
  static constexpr unsigned kLayerBits = 4;
  const KaDbAuditInfo* pAudit;
  unsigned long long generation;
  const KaDbDatabase* pDb;    // the ByLayer linetype's drawing
  KaDbStub* pByLayerLinetype; // null when not known
  KaDbStub* layers[1u << kLayerBits];

  KaDbStub*& layerSlot(const KaDbStub* pStub)
  {
    return layers[(reinterpret_cast<std::uintptr_t>(pStub) >> 3) * 0x9E3779B97F4A7C15ull >> (64 - kLayerBits)];
  }
};
thread_local KnownSound t_knownSound; // trivially made: no guard on each use

// The thread's record for this context, emptied when it was kept for another.
KnownSound& knownSoundIn(const KaDbAuditInfo* pAudit)
{
  KnownSound& known = t_knownSound;
  const unsigned long long generation = kaDbAuditSoundGeneration();
  if (known.pAudit != pAudit || known.generation != generation)
    known = KnownSound{pAudit, generation, nullptr, nullptr, {}};
  return known;
}

// A stub kept above, null or erased since: then null. A stub holding its object answers from its flags.
KaDbStub* unerased(KaDbStub* pStub)
{
  if (!pStub)
    return nullptr;
  const bool erased = pStub->getObject().isNull() ? KaDbObjectId(pStub).isErased() : pStub->isSet(kStubErasedMask);
  return erased ? nullptr : pStub;
}

template <class T>
bool soundRecord(KaDbAuditInfo* pAudit, const KaDbObjectId& id, unsigned kind)
{
  if (knownSound(pAudit, id, kind))
    return true;
  if (!opensAs<T>(id))
    return false;
  kaDbAuditSetFoundSound(pAudit, static_cast<KaDbStub*>(id), kind);
  return true;
}
} // namespace

void KaDbEntityImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  KaDbDatabase* const pDb = pAudit && !m_id.isNull() ? database() : nullptr;
  if (!pDb)
    return;
  // Opened for the report only: most entities have nothing to report.
  KaDbObjectPtr pSelf;
  auto self = [&] {
    if (pSelf.isNull())
      pSelf = m_id.openObject(KaDb::kForRead);
    return pSelf.get();
  };
  // Asked for the report only, as the entity above.
  auto text = [pDb](unsigned id, auto... args) {
    KaDbHostAppServices* pHost = pDb->appServices();
    return pHost ? pHost->formatMessage(id, args...) : KaString();
  };
  const bool fix = pAudit->fixErrors();
  int problems = 0;

  if (plotStyleNameType() == KaDb::kPlotStyleNameById)
  {
    const KaDbObjectId id = plotStyleId();
    const bool known = !id.isNull() && knownSound(pAudit, id, kSoundPlotStyle);
    bool valid = known || (!id.isNull() && !id.openObject(KaDb::kForRead).isNull());
    if (valid && !known)
    {
      KaDbDictionaryPtr pDict;
      try
      {
        pDict = KaDbDictionary::cast(pDb->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForRead).get());
      }
      catch (const KaError&)
      {
      }
      valid = pDict.isNull() || pDict->has(id);
      if (valid)
        kaDbAuditSetFoundSound(pAudit, static_cast<KaDbStub*>(id), kSoundPlotStyle);
    }
    if (!valid)
    {
      ++problems;
      pAudit->printError(self(), text(601, kaDbGetObjectIdName(id).c_str()), text(563), text(616));
      if (fix)
      {
        m_plotStyleNameType = KaDb::kPlotStyleNameByLayer;
        m_plotStyleId = KaDbObjectId();
      }
    }
  }

  if (m_color.colorMethod() > KaCmEntityColor::kByColor)
  {
    KaInt16 index = m_color.colorIndex();
    if (!kaDbAuditColorIndex(index, pAudit, pDb->appServices(), nullptr, 0, KaString()))
    {
      pAudit->printError(self(), text(597), KaString(), KaString());
      // Written back only when repaired: unrepaired, the colour stays exactly as it was.
      if (fix)
        m_color.setColorIndex(index);
    }
  }

  if (const double scale = linetypeScale(); !(scale > 0.0))
  {
    ++problems;
    pAudit->printError(self(), text(595, L"LinetypeScale", scale), text(553), text(568, 1.0));
    if (fix)
      storeLinetypeScale(1.0);
  }

  // Names carried as read while the drawing had no table of theirs (the database's audit, run first, has made
  // it): the records of those names, as a read of a drawing with the tables gives them. A name still carried
  // is not judged below: the look-ups there would put the default in its place.
  // Most entities have no side record: one test each.
  const Extras* const pExtras = extrasOrNull();
  bool carriedLayer = pExtras && m_layerId.isNull() && !pExtras->carriedLayer.isEmpty();
  bool carriedLinetype = pExtras && m_linetypeId.isNull() && !pExtras->carriedLinetype.isEmpty();
  if (carriedLayer && fix)
  {
    const KaString name = carriedLayerName();
    if (const KaDbObjectId id = KaDbMissingLayerDxfLoadResolver::layerForCarried(KaDbEntity::cast(self()).get(), name);
        !id.isNull())
    {
      setLayer(id);
      setCarriedLayerName(KaString());
      carriedLayer = false;
    }
  }
  if (carriedLinetype)
    if (KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
        !pTable.isNull())
    {
      const KaString name = carriedLinetypeName();
      KaDbObjectId id = pTable->getAt(name);
      if (id.isNull())
      {
        ++problems;
        // Named as a read names it, by type and handle: the entity's linetype changes.
        pAudit->printError(kaDbGetWarningName(m_id), text(599, name.c_str()), text(563),
                           text(574, KaDbSymUtil::linetypeByLayerName().c_str()));
        id = kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId);
      }
      if (fix && !id.isNull())
      {
        setLinetype(id, true);
        setCarriedLinetypeName(KaString());
        carriedLinetype = false;
      }
    }

  // Ids are checked only where the drawing has the table they belong to (a carried table has none).
  KnownSound& known = knownSoundIn(pAudit);
  const bool byLayer = m_linetypeId.isNull() && !carriedLinetype;
  KaDbStub* pKnownByLayer = byLayer && known.pDb == pDb ? unerased(known.pByLayerLinetype) : nullptr;
  // A layer found sound before: the look-up only for another one.
  KaDbStub* pKnownLayer = m_layerId.isNull() ? nullptr : known.layerSlot(m_layerId);
  if (pKnownByLayer)
    m_linetypeId = KaDbObjectId(pKnownByLayer); // kept in the field, as the look-up would keep it
  // A field that is set is what the look-ups give.
  const KaDbObjectId linetype = m_linetypeId.isNull() && !carriedLinetype ? linetypeId() : m_linetypeId;
  if (!pKnownByLayer && !m_linetypeId.isNull())
  {
    if (soundRecord<KaDbLinetypeTableRecord>(pAudit, linetype, kSoundLinetype))
    {
      if (byLayer)
      {
        KnownSound& now = knownSoundIn(pAudit);
        now.pDb = pDb;
        now.pByLayerLinetype = m_linetypeId;
      }
    }
    else
    {
      ++problems;
      pAudit->printError(self(), text(599, kaDbGetObjectIdName(linetype).c_str()), text(563),
                         text(574, KaDbSymUtil::linetypeByLayerName().c_str()));
      if (fix)
        setLinetype(kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId), true);
    }
  }

  const KaDbObjectId layer = m_layerId.isNull() && !carriedLayer ? layerId() : m_layerId;
  const bool layerKnown = static_cast<KaDbStub*>(layer) == pKnownLayer && unerased(pKnownLayer);
  if (!m_layerId.isNull() && !layerKnown)
  {
    if (soundRecord<KaDbLayerTableRecord>(pAudit, layer, kSoundLayer))
      knownSoundIn(pAudit).layerSlot(layer) = layer;
    else
    {
      ++problems;
      pAudit->printError(self(), text(598, kaDbGetObjectIdName(layer).c_str()), text(563),
                         text(573, KaDbSymUtil::layerZeroName().c_str()));
      if (fix)
        setLayer(kadbStandardIdOrNull(pDb, &KaDbDatabase::getLayerZeroId));
    }
  }

  const KaDbObjectId material = storedMaterialId();
  if (!material.isNull())
  {
    const bool known = knownSound(pAudit, material, kSoundMaterial);
    // Only a material will do: an id naming a layer or any other object is as bad as a dangling one.
    bool valid = known || opensAs<KaDbMaterial>(material);
    if (valid && !known)
    {
      KaDbDictionaryPtr pDict;
      try
      {
        pDict = KaDbDictionary::cast(pDb->getMaterialDictionaryId(false).openObject(KaDb::kForRead).get());
      }
      catch (const KaError&)
      {
      }
      // Without a material dictionary the core knows, membership is not judged.
      valid = pDict.isNull() || pDict->has(material);
      if (valid)
        kaDbAuditSetFoundSound(pAudit, static_cast<KaDbStub*>(material), kSoundMaterial);
    }
    if (!valid)
    {
      ++problems;
      pAudit->printError(self(), text(617, kaDbGetObjectIdName(material).c_str()), text(563), text(618));
      if (fix)
      {
        // ByLayer is kept as nothing; it is made when the drawing lacks it, as the fix always did.
        static_cast<void>(kadbStandardIdOrNull(pDb, &KaDbDatabase::byLayerMaterialId));
        setMaterialId(KaDbObjectId());
        setMaterialFlags(0);
      }
    }
  }

  if (problems != 0)
  {
    pAudit->errorsFound(problems);
    if (fix)
      pAudit->errorsFixed(problems);
  }
}
