/*
 * Keeps the drawing-wide raster image settings: finds or creates the one object in the
 * named-objects dictionary, checks its values and files them through a step table. The setters and
 * the audit hold the same ranges, so a value one accepts is not reported by the other. A table of
 * functions also lets the core reach these settings and the wipeout settings; it has to be
 * installed before use and removed again through the two rx functions.
 */
#include "KaDbRasterVariables.h"
#include "KaDbRasterVariablesImpl.h"

#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbFrameSettingsAccess.h"
#include "KaDbWipeoutVariables.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: class version, frame mode, display quality, units.
template <>
struct KaDbClassDescription<KaDbRasterVariables>
{
  using Base = KaDbObject;
  using Impl = KaDbRasterVariablesImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order of the values in DWG, where no group code tells them
  // apart; moving a step changes how existing files are read.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRasterVariables"),
                 kaField<&Impl::m_classVersion, 90, KaDbDwgOp::kInt32>("class version", 0),
                 kaField<&Impl::m_frameMode, 70, KaDbDwgOp::kInt16>("frame mode", 1),
                 kaField<&Impl::m_quality, 71, KaDbDwgOp::kInt16>("display quality", 1),
                 kaField<&Impl::m_units, 72, KaDbDwgOp::kInt16>("units", 0));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRasterVariables, KaDbObject, L"AcDbRasterVariables", L"RASTERVARIABLES", KaDb::kDHL_R14, 0, 0, L"ISM", 0)

KaDbRasterVariablesImpl* KaDbRasterVariablesImpl::getImpl(const KaDbRasterVariables* pObject)
{
  return static_cast<KaDbRasterVariablesImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRasterVariablesImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbRasterVariables>(this, pFiler, groupCode, pData);
}

void KaDbRasterVariablesImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  // Reports a value outside its range and replaces it only when the audit is fixing. A display
  // quality of 5 is reported as not in [0, 1] and becomes 1; without fixing it stays 5.
  const auto check = [&](const wchar_t* what, KaInt16& value, int low, int high, KaInt16 fixed) {
    if (value >= low && value <= high)
      return;
    kaEntityAuditFinding(pAudit, m_id, L"RASTERVARIABLES", KaString(what) + KaString().format(L" %d", value),
                         KaString().format(L"not in [%d, %d]", low, high), KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      value = fixed;
  };
  // -1 is a frame mode drawings give for frames off.
  check(L"frame mode", m_frameMode, -1, 3, 1);
  check(L"display quality", m_quality, 0, 1, 1);
  check(L"units", m_units, 0, KaDbRasterVariables::kMaxUnits, 0);
}

KaDbRasterVariables::KaDbRasterVariables() : KaDbObject(new KaDbRasterVariablesImpl)
{
  kadbDescribedDefaults<KaDbRasterVariables>(*KaDbRasterVariablesImpl::getImpl(this));
}

int KaDbRasterVariables::unitsOfInsunits(int insunits)
{
  // INSUNITS 1..10 in their order: inch, foot, mile, mm, cm, m, km, microinch, mil, yard.
  static constexpr int kUnits[] = {0, 5, 6, 8, 1, 2, 3, 4, 9, 10, 7};
  // The INSUNITS value is the index: 4 (mm) gives 1, 1 (inch) gives 5 and 10 (yard) gives 7.
  if (insunits >= 0 && insunits <= 10)
    return kUnits[insunits];
  // From 11 to 20 both numberings agree, so 15 stays 15; 21 is above kMaxUnits and becomes 0, no
  // units.
  return insunits <= kMaxUnits ? insunits : 0;
}

KaSmartPtr<KaDbRasterVariables> KaDbRasterVariables::openRasterVariables(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  if (!pDb)
    return KaSmartPtr<KaDbRasterVariables>();
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  if (pNamed.isNull())
    return KaSmartPtr<KaDbRasterVariables>();
  KaResult status = eOk;
  const KaDbObjectId id = pNamed->getAt(KaString(kDictionaryKey), &status);
  KaDbRasterVariablesPtr pVariables = cast(id.openObject(mode).get());
  // Only a missing key leads on to a new object. An entry of another class makes the cast null and
  // is returned as null, so setAt below does not replace it.
  if (status != eKeyNotFound)
    return pVariables;
  // The dictionary was opened for read, which is enough when the key exists; adding the entry
  // needs it open for write.
  pNamed->upgradeOpen();
  pVariables = createObject();
  // Only the units come from the drawing; frame mode and quality keep their defaults of 1.
  pVariables->setImageUnits(unitsOfInsunits(pDb->getINSUNITS()));
  pNamed->setAt(KaString(kDictionaryKey), pVariables.get());
  // The new object is open for write so far; a caller who asked for read gets it in that mode.
  if (mode == KaDb::kForRead)
    pVariables->downgradeOpen();
  return pVariables;
}

namespace
{
// Static because its address is what gets installed, and rxUninitFrameSettings compares that
// address later.
const KaDbFrameSettingsAccess kFrameSettings = {
    [](KaDbDatabase* pDb, KaDb::OpenMode mode) {
      return KaDbObjectPtr(KaDbRasterVariables::openRasterVariables(pDb, mode));
    },
    [](const KaDbObject* p) { return KaDbRasterVariables::cast(p)->frameMode(); },
    [](KaDbObject* p, int mode) {
      // This entry returns nothing, so a refused mode leaves it as an exception carrying the
      // result code.
      if (const KaResult res = KaDbRasterVariables::cast(p)->setFrameMode(mode); res != eOk)
        throw KaError(res);
    },
    [](KaDbDatabase* pDb, KaDb::OpenMode mode) {
      return KaDbObjectPtr(KaDbWipeoutVariables::openWipeoutVariables(pDb, mode));
    },
    [](KaDbObject* p, bool visible) { KaDbWipeoutVariables::cast(p)->setFrameVisible(visible); },
};
} // namespace

void KaDbRasterVariables::rxInitFrameSettings()
{
  kadbSetFrameSettingsAccess(&kFrameSettings);
}

void KaDbRasterVariables::rxUninitFrameSettings()
{
  // Clears the access only while it is still this table, so one installed by other code stays in
  // place.
  if (kadbFrameSettingsAccess() == &kFrameSettings)
    kadbSetFrameSettingsAccess(nullptr);
}

int KaDbRasterVariables::frameMode() const
{
  assertReadEnabled();
  return KaDbRasterVariablesImpl::getImpl(this)->m_frameMode;
}

KaResult KaDbRasterVariables::setFrameMode(int mode)
{
  // Accepts -1 to 3 as the audit does; -1 has no name in FrameMode but occurs in drawings.
  if (mode < -1 || mode > kFrameOnPlotted)
    return eInvalidInput;
  // Comes after the range check, so a refused value returns its error without needing the object
  // open for write.
  assertWriteEnabled();
  KaDbRasterVariablesImpl::getImpl(this)->m_frameMode = static_cast<KaInt16>(mode);
  return eOk;
}

int KaDbRasterVariables::imageQuality() const
{
  assertReadEnabled();
  return KaDbRasterVariablesImpl::getImpl(this)->m_quality;
}

KaResult KaDbRasterVariables::setImageQuality(int quality)
{
  if (quality != kDraft && quality != kHigh)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterVariablesImpl::getImpl(this)->m_quality = static_cast<KaInt16>(quality);
  return eOk;
}

int KaDbRasterVariables::imageUnits() const
{
  assertReadEnabled();
  return KaDbRasterVariablesImpl::getImpl(this)->m_units;
}

KaResult KaDbRasterVariables::setImageUnits(int units)
{
  if (units < 0 || units > kMaxUnits)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterVariablesImpl::getImpl(this)->m_units = static_cast<KaInt16>(units);
  return eOk;
}

KaResult KaDbRasterVariables::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRasterVariables::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRasterVariables::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbRasterVariables::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
