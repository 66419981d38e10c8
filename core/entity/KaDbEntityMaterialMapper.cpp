// The material mapper of an entity: kept in the extended data of "ACAD_MATERIAL_MAPPER" (and of
// "ACAD_MATERIAL_MAPPER_2" when U and V tiling differ), decoded into a cache on first read.
#include "KaDbEntityImpl.h"

#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaResBuf.h"
#include "KaThreadsCounter.h"

#include <atomic>
#include <mutex>

namespace
{
const wchar_t* const kApp = L"ACAD_MATERIAL_MAPPER";
const wchar_t* const kApp2 = L"ACAD_MATERIAL_MAPPER_2";

// The next item when it has the code, else null.
const KaResBuf* nextOf(const KaResBuf* p, int code)
{
  const KaResBuf* pNext = p ? p->next().get() : nullptr;
  return pNext && pNext->restype() == code ? pNext : nullptr;
}

KaGePoint3d columnPoint(const KaGeMatrix3d& m, int column)
{
  return {m(0, column), m(1, column), m(2, column)};
}
} // namespace

// Form 1; null when it does not decode.
KaDbEntityImpl::GiMapperTObj* kadbReadMaterialMapper(const KaResBuf* pChain)
{
  if (!pChain)
    return nullptr;
  try
  {
    const KaResBuf* pProjection = nextOf(pChain, 1070);
    const KaResBuf* pTiling = nextOf(pProjection, 1070);
    const KaResBuf* pAuto = nextOf(pTiling, 1070);
    if (!pAuto)
      return nullptr;
    const KaResBuf* p = pAuto->next().get();
    while (p && p->restype() == 1070)
      p = p->next().get();
    if (!p || p->restype() != 1011)
      return nullptr;
    const KaResBuf* pX = nextOf(p, 1011);
    const KaResBuf* pY = nextOf(pX, 1011);
    const KaResBuf* pZ = nextOf(pY, 1011);
    if (!pZ)
      return nullptr;
    auto* pHolder = new KaDbEntityImpl::GiMapperTObj;
    KaGiMapper* pMapper = pHolder->giMapperPtr();
    pMapper->setProjection(static_cast<KaGiMapper::Projection>(pProjection->getInt16()));
    pMapper->setUTiling(static_cast<KaGiMapper::Tiling>(pTiling->getInt16()));
    pMapper->setVTiling(static_cast<KaGiMapper::Tiling>(pTiling->getInt16()));
    pMapper->setAutoTransform(static_cast<KaGiMapper::AutoTransform>(pAuto->getInt16()));
    const KaGePoint3d origin = p->getPoint3d();
    const KaGeVector3d axes[3] = {pX->getPoint3d() - origin, pY->getPoint3d() - origin, pZ->getPoint3d() - origin};
    KaGeMatrix3d m;
    for (int row = 0; row < 3; ++row)
    {
      m(row, 0) = row == 0 ? axes[0].x : row == 1 ? axes[0].y : axes[0].z;
      m(row, 1) = row == 0 ? axes[1].x : row == 1 ? axes[1].y : axes[1].z;
      m(row, 2) = row == 0 ? axes[2].x : row == 1 ? axes[2].y : axes[2].z;
    }
    m(0, 3) = origin.x;
    m(1, 3) = origin.y;
    m(2, 3) = origin.z;
    pMapper->setTransform(m);
    return pHolder;
  }
  catch (const KaError&)
  {
    return nullptr;
  }
}

// Form 2 onto a holder; what decodes before a failure stays.
void kadbReadMaterialMapper2(KaDbEntityImpl::GiMapperTObj* pHolder, const KaResBuf* pChain)
{
  if (!pHolder || !pChain)
    return;
  try
  {
    const KaResBuf* pU = nextOf(pChain, 1070);
    if (!pU)
      return;
    pHolder->giMapperPtr()->setUTiling(static_cast<KaGiMapper::Tiling>(pU->getInt16()));
    if (const KaResBuf* pV = nextOf(pU, 1070))
      pHolder->giMapperPtr()->setVTiling(static_cast<KaGiMapper::Tiling>(pV->getInt16()));
  }
  catch (const KaError&)
  {
  }
}

KaResBufPtr kadbWriteMaterialMapper(const KaGiMapper& mapper)
{
  const KaGeMatrix3d& m = mapper.transform();
  const KaGePoint3d origin = columnPoint(m, 3);
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(kApp));
  KaResBufPtr pLast = pHead;
  auto add = [&](KaResBufPtr p) {
    pLast->setNext(p.get());
    pLast = p;
  };
  add(KaResBuf::newRb(1070, static_cast<KaInt16>(mapper.projection())));
  add(KaResBuf::newRb(1070, static_cast<KaInt16>(mapper.uTiling())));
  add(KaResBuf::newRb(1070, static_cast<KaInt16>(mapper.autoTransform())));
  add(KaResBuf::newRb(1011, origin));
  for (int axis = 0; axis < 3; ++axis)
  {
    const KaGePoint3d column = columnPoint(m, axis);
    add(KaResBuf::newRb(1011, origin + KaGeVector3d(column.x, column.y, column.z)));
  }
  return pHead;
}

KaResBufPtr kadbWriteMaterialMapper2(const KaGiMapper& mapper)
{
  if (mapper.uTiling() == mapper.vTiling())
    return KaResBufPtr();
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(kApp2));
  KaResBufPtr pU = KaResBuf::newRb(1070, static_cast<KaInt16>(mapper.uTiling()));
  pU->setNext(KaResBuf::newRb(1070, static_cast<KaInt16>(mapper.vTiling())).get());
  pHead->setNext(pU.get());
  return pHead;
}

namespace
{
// The application registered in the drawing, where it has an application table.
void registerApp(KaDbDatabase* pDb, const wchar_t* name)
{
  KaSmartPtr<KaDbSymbolTable> pTable =
      KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull() || pTable->has(name))
    return;
  KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
  pRecord->setName(KaString(name));
  pTable->upgradeOpen();
  pTable->add(pRecord.get());
}

// The fill of the cache when threads share entities: one at a time, the holder stored before the bit.
std::mutex& mapperFillMutex()
{
  static std::mutex s_mutex;
  return s_mutex;
}
} // namespace

KaDbEntityImpl::MapperRef KaDbEntityImpl::materialMapper()
{
  auto decode = [this] {
    GiMapperTObj* pHolder = kadbReadMaterialMapper(xData(kApp, false).get());
    kadbReadMaterialMapper2(pHolder, xData(kApp2, false).get());
    return pHolder;
  };
  auto fill = [&] {
    GiMapperTObj* pFresh = decode();
    if (pFresh)
      pFresh->addRef(); // the cache's reference
    // Most entities have no mapper: nothing is kept for them.
    if (!pFresh && !cachedMapper())
      return;
    GiMapperTObj*& held = extras().pMapper;
    GiMapperTObj* pOld = held;
    held = pFresh;
    if (pOld)
      pOld->release();
  };
  if (!kaThreadsCounter())
  {
    if (!(m_entityFlags & kMapperCacheValid))
    {
      fill();
      m_entityFlags |= kMapperCacheValid;
    }
    return MapperRef(cachedMapper());
  }
  std::atomic_ref<KaUInt8> flags(m_entityFlags);
  if (!(flags.load(std::memory_order_acquire) & kMapperCacheValid))
  {
    const std::lock_guard<std::mutex> lock(mapperFillMutex());
    if (!(flags.load(std::memory_order_acquire) & kMapperCacheValid))
    {
      fill();
      // Published after the holder: a reader that sees the bit sees the holder.
      flags.fetch_or(kMapperCacheValid, std::memory_order_release);
    }
  }
  return MapperRef(cachedMapper());
}

void KaDbEntityImpl::setMaterialMapper(const KaGiMapper* pMapper)
{
  KaResBufPtr pForm1;
  KaResBufPtr pForm2;
  if (pMapper)
  {
    GiMapperTObj*& held = extras().pMapper;
    if (!held)
    {
      held = new GiMapperTObj;
      held->addRef();
    }
    *held->giMapperPtr() = *pMapper;
    if (database())
      registerApp(database(), kApp);
    pForm1 = kadbWriteMaterialMapper(*pMapper);
    pForm2 = kadbWriteMaterialMapper2(*pMapper);
    if (!pForm2.isNull() && database())
      registerApp(database(), kApp2);
  }
  else if (Extras* pExtras = extrasOrNull(); pExtras && pExtras->pMapper)
  {
    pExtras->pMapper->release();
    pExtras->pMapper = nullptr;
  }
  // An application's item alone removes its extended data.
  if (pForm1.isNull() && hasXDataBlock(kApp))
    pForm1 = KaResBuf::newRb(1001, KaString(kApp));
  if (pForm2.isNull() && hasXDataBlock(kApp2))
    pForm2 = KaResBuf::newRb(1001, KaString(kApp2));
  for (const KaResBufPtr& pChain : {pForm1, pForm2})
    if (!pChain.isNull())
      setXData(pChain.get(), false, 16384, false, false);
  // Last: storing the extended data marked the entity modified, which cleared the bit.
  m_entityFlags |= kMapperCacheValid;
}
