#include "KaDbScale.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDxfFiler.h"
#include "KaDbDwgFiler.h"
#include "KaDbProxySave.h"
#include "KaDbScaleImpl.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"

#include <cmath>

namespace
{
// The partial-undo record of a rename: opcode 0, then the old name.
constexpr KaInt16 kUndoRenamed = 0;

struct ScaleSteps
{
  // The temporary marker: written as 0, a 1 read from DWG marks the scale temporary; DXF never does.
  static KaResult dwgInTemporary(KaDbScale* pScale, KaDbDwgFiler* pFiler)
  {
    KaDbScaleImpl::getImpl(pScale)->m_temporary = pFiler->rdInt16() == 1;
    return eOk;
  }
  static void dwgOutTemporary(const KaDbScale*, KaDbDwgFiler* pFiler) { pFiler->wrInt16(0); }
  static void dxfOutTemporary(const KaDbScale*, KaDbDxfFiler* pFiler) { pFiler->wrInt16(70, 0); }
};
} // namespace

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
  if (version <= KaDb::kDHL_R12)
  {
    kadbLeaveOutForSave(pObject, saveType, version, L" cannot hold it");
    return false;
  }
  if (version <= KaDb::kDHL_R14)
    return kadbSaveAsProxyOrLeaveOut(pObject, saveType, version);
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
  if (pImpl->m_name == name)
    return;
  if (pImpl->m_pDatabase)
  {
    if (!isWriteEnabled())
      assertWriteEnabled(false, false); // the not-open-for-write error
    if (!pImpl->m_id.isNull())
      KaDbUndoRecording(pImpl->m_pDatabase).forceOutput(true);
    assertWriteEnabled(false, true);
    if (KaDbDwgFiler* pUndo = undoFiler())
    {
      static_cast<KaDbUndoFiler*>(pUndo)->wrClass(KaDbScale::desc());
      pUndo->wrInt16(kUndoRenamed);
      pUndo->wrString(pImpl->m_name);
    }
  }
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
  // The run-time scale collections that follow the list by name are not built; nothing to keep in step.
  return KaDbObject::subErase(erasing);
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
  if (pFiler->rdInt16() == kUndoRenamed)
    setScaleName(pFiler->rdString());
}

void kadbSetScaleNameOnly(KaDbScale* pScale, const KaString& name)
{
  KaDbScaleImpl* pImpl = KaDbScaleImpl::getImpl(pScale);
  if (pImpl->m_name != name)
    pImpl->m_name = name;
}
