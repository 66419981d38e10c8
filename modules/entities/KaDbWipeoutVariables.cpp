/*
 * Keeps one drawing-wide flag, whether wipeout frames show, in an object found through the
 * named-objects dictionary. Callers get that object from openWipeoutVariables, which creates it on
 * the first opening for write, then read or set the flag through it. The class description drives
 * defaults and filing, while the audit checks the flag's range, since a filed value need not be 0
 * or 1.
 */
#include "KaDbWipeoutVariables.h"
#include "KaDbWipeoutVariablesImpl.h"

#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: the frame flag alone.
template <>
struct KaDbClassDescription<KaDbWipeoutVariables>
{
  using Base = KaDbObject;
  using Impl = KaDbWipeoutVariablesImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // A single list serves both formats: group code 70 in DXF, a 16-bit integer in DWG.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbWipeoutVariables"),
                                            kaField<&Impl::m_frame, 70, KaDbDwgOp::kInt16>("frame", 1));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbWipeoutVariables, KaDbObject, L"AcDbWipeoutVariables", L"WIPEOUTVARIABLES", KaDb::kDHL_2000, 0, 0, L"WipeOut|AutoCAD Express Tool|expresstools@autodesk.com", 0)

KaDbWipeoutVariablesImpl* KaDbWipeoutVariablesImpl::getImpl(const KaDbWipeoutVariables* pObject)
{
  return static_cast<KaDbWipeoutVariablesImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbWipeoutVariablesImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbWipeoutVariables>(this, pFiler, groupCode, pData);
}

void KaDbWipeoutVariablesImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  if (m_frame == 0 || m_frame == 1)
    return;
  // The finding is reported whether or not the audit repairs. A flag of 2, for example, is named
  // here and becomes 1 only when errors are being fixed; as frameVisible takes any nonzero value
  // as shown, the repair does not change what it answers.
  kaEntityAuditFinding(pAudit, m_id, L"WIPEOUTVARIABLES", KaString().format(L"frame %d", m_frame),
                       KaString(L"not 0 or 1"), KaString(L"set to 1"));
  if (pAudit->fixErrors())
    m_frame = 1;
}

KaDbWipeoutVariables::KaDbWipeoutVariables() : KaDbObject(new KaDbWipeoutVariablesImpl)
{
  kadbDescribedDefaults<KaDbWipeoutVariables>(*KaDbWipeoutVariablesImpl::getImpl(this));
}

KaSmartPtr<KaDbWipeoutVariables> KaDbWipeoutVariables::openWipeoutVariables(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  if (!pDb)
    return KaDbWipeoutVariablesPtr();
  // Opened for read only, which is enough when the settings already exist; a failed cast leaves
  // the pointer null.
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  if (pNamed.isNull())
    return KaDbWipeoutVariablesPtr();
  KaDbWipeoutVariablesPtr pVariables = cast(pNamed->getAt(KaString(kDictionaryKey)).openObject(mode).get());
  // Past this point the settings are missing and the mode is kForWrite; any other mode returns the
  // null pointer and leaves the drawing unchanged.
  if (!pVariables.isNull() || mode != KaDb::kForWrite)
    return pVariables;
  // The dictionary was opened for read, so it must be upgraded before setAt changes it.
  pNamed->upgradeOpen();
  pVariables = createObject();
  pNamed->setAt(KaString(kDictionaryKey), pVariables.get());
  return pVariables;
}

bool KaDbWipeoutVariables::frameVisible() const
{
  assertReadEnabled();
  return KaDbWipeoutVariablesImpl::getImpl(this)->m_frame != 0;
}

void KaDbWipeoutVariables::setFrameVisible(bool visible, bool redraw)
{
  if (redraw)
    throw KaError(eNotImplementedYet, KaString(L"redrawing the wipeouts waits for the graphics system"));
  assertWriteEnabled();
  // Only 0 or 1 is stored, the two values the audit accepts.
  KaDbWipeoutVariablesImpl::getImpl(this)->m_frame = visible ? 1 : 0;
}

KaResult KaDbWipeoutVariables::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbWipeoutVariables::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbWipeoutVariables::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbWipeoutVariables::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
