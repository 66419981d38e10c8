#include "KaDbLayoutUpdater.h"
#include "KaDbQuietOpen.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaError.h"

namespace
{
constexpr KaUInt16 kPsltscaleBit = 1;
constexpr KaUInt16 kLimcheckBit = 2;

// The layout of the model-space or the paper-space block, open for write (erased ones too). A drawing
// being read, or one whose block has no layout yet, has nothing to keep in step.
template <class Store> void update(const KaDbDatabase* pConstDb, bool model, Store&& store)
{
  auto* pDb = const_cast<KaDbDatabase*>(pConstDb);
  if (!pDb || pDb->isDatabaseLoading())
    return;
  KaDbObjectId blockId;
  try
  {
    blockId = model ? pDb->getModelSpaceId() : pDb->getPaperSpaceId();
  }
  catch (const KaError&)
  {
    return;
  }
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead, true).get());
  if (pBlock.isNull() || pBlock->getLayoutId().isNull())
    return;
  // The values go straight into the record, like the lists' cache: read access is enough, and a layout
  // its caller holds open (the switch, the activation) still follows.
  KaDbLayoutPtr pLayout = KaDbLayout::cast(pBlock->getLayoutId().safeOpenObject(KaDb::kForRead, true).get());
  if (!pLayout.isNull())
    store(pLayout.get(), *KaDbLayoutImpl::getImpl(pLayout.get()));
}

void setFlag(KaDbLayoutImpl& layout, KaUInt16 bit, bool on)
{
  layout.m_layoutFlags = on ? KaUInt16(layout.m_layoutFlags | bit) : KaUInt16(layout.m_layoutFlags & ~bit);
}
} // namespace

KaDbLayoutUpdater* KaDbLayoutUpdater::instance()
{
  // It hears header variables only: the opens of objects that change nothing may pass it by.
  static KaDbLayoutUpdater s;
  static const bool s_marked = (kadbSetReactorIgnoresObjects(&s, true), true);
  (void)s_marked;
  return &s;
}

#define KA_LAYOUT_UPDATE(Variable, model, body)                                                     \
  void KaDbLayoutUpdater::headerSysVar_##Variable##_Changed(const KaDbDatabase* pDb)                \
  {                                                                                                 \
    update(pDb, model, [&](KaDbLayout* pLayout, KaDbLayoutImpl& layout) { (void)pLayout; body; }); \
  }

KA_LAYOUT_UPDATE(INSBASE, true, layout.m_insBase = pDb->getINSBASE())
KA_LAYOUT_UPDATE(EXTMIN, true, layout.m_extMin = pDb->getEXTMIN())
KA_LAYOUT_UPDATE(EXTMAX, true, layout.m_extMax = pDb->getEXTMAX())
KA_LAYOUT_UPDATE(LIMMIN, true, layout.m_limMin = pDb->getLIMMIN())
KA_LAYOUT_UPDATE(LIMMAX, true, layout.m_limMax = pDb->getLIMMAX())
KA_LAYOUT_UPDATE(LIMCHECK, true, setFlag(layout, kLimcheckBit, pDb->getLIMCHECK()))
KA_LAYOUT_UPDATE(PINSBASE, false, layout.m_insBase = pDb->getPINSBASE())
KA_LAYOUT_UPDATE(PLIMCHECK, false, setFlag(layout, kLimcheckBit, pDb->getPLIMCHECK()))
KA_LAYOUT_UPDATE(PEXTMIN, false, layout.m_extMin = pDb->getPEXTMIN())
KA_LAYOUT_UPDATE(PEXTMAX, false, layout.m_extMax = pDb->getPEXTMAX())
KA_LAYOUT_UPDATE(PLIMMIN, false, layout.m_limMin = pDb->getPLIMMIN())
KA_LAYOUT_UPDATE(PLIMMAX, false, layout.m_limMax = pDb->getPLIMMAX())
KA_LAYOUT_UPDATE(PUCSNAME, false, layout.m_namedUcsId = pDb->getPUCSNAME())
KA_LAYOUT_UPDATE(PSLTSCALE, false,
                 KaDbLayoutImpl::validateLists(pLayout);
                 setFlag(layout, kPsltscaleBit, pDb->getPSLTSCALE()))

#undef KA_LAYOUT_UPDATE
