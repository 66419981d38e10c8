/*
 * Files a view's fields to and from DWG, audits them, and gives a view read from a file its visual
 * style. dwgInFields and dwgOutFields must keep the same field order and version tests, because
 * the stream carries no field names to resynchronise on. Reading stores values unchecked;
 * auditViInfo reports and repairs the ones out of range, and composeForLoadRenderMode turns the
 * render mode into a visual style id. The view height and the UCS-follow bit are not filed here.
 */
#include "KaViInfo.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"

#include <cmath>

void KaViInfo::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  m_center = pFiler->rdPoint2d();
  m_target = pFiler->rdPoint3d();
  m_direction = pFiler->rdVector3d();
  m_twist = pFiler->rdDouble();
  m_lensLength = pFiler->rdDouble();
  m_frontZ = pFiler->rdDouble();
  m_backZ = pFiler->rdDouble();
  // The flags go through the setters, so each changes its own bit of m_viewMode and the UCS-follow
  // bit keeps the value it had before the read.
  setPerspective(pFiler->rdBool());
  setFrontClipEnabled(pFiler->rdBool());
  setBackClipEnabled(pFiler->rdBool());
  setFrontClipAtEyeOn(pFiler->rdBool());
  // Set first, so that a view read again from an R14 or earlier file does not keep an old mode.
  m_renderMode = 0;
  // As filed: a mode past 6 is left for the audit to find.
  if (version > KaDb::kDHL_R14)
    m_renderMode = pFiler->rdUInt8();
  // For 2004 and earlier these members keep what they held. A visual style id that is still null
  // is what lets composeForLoadRenderMode act.
  if (version > KaDb::kDHL_2004)
  {
    m_backgroundId = pFiler->rdSoftPointerId();
    m_visualStyleId = pFiler->rdHardPointerId();
    m_defaultLightingOn = pFiler->rdBool();
    m_defaultLightingType = pFiler->rdUInt8();
    m_brightness = pFiler->rdDouble();
    m_contrast = pFiler->rdDouble();
    m_ambientColor.dwgIn(pFiler);
    m_sunId = pFiler->rdHardOwnershipId();
  }
}

void KaViInfo::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  pFiler->wrPoint2d(m_center);
  pFiler->wrPoint3d(m_target);
  pFiler->wrVector3d(m_direction);
  pFiler->wrDouble(m_twist);
  pFiler->wrDouble(m_lensLength);
  pFiler->wrDouble(m_frontZ);
  pFiler->wrDouble(m_backZ);
  pFiler->wrBool(isPerspective());
  pFiler->wrBool(isFrontClipEnabled());
  pFiler->wrBool(isBackClipEnabled());
  pFiler->wrBool(isFrontClipAtEyeOn());
  if (version > KaDb::kDHL_R14)
    pFiler->wrUInt8(m_renderMode);
  if (version > KaDb::kDHL_2004)
  {
    pFiler->wrSoftPointerId(m_backgroundId);
    pFiler->wrHardPointerId(m_visualStyleId);
    pFiler->wrBool(m_defaultLightingOn);
    pFiler->wrUInt8(m_defaultLightingType);
    pFiler->wrDouble(m_brightness);
    pFiler->wrDouble(m_contrast);
    m_ambientColor.dwgOut(pFiler);
    pFiler->wrHardOwnershipId(m_sunId);
  }
  else if (version > KaDb::kDHL_R12)
    // The sun is not filed before 2007, but filers that collect references must still meet it.
    pFiler->addReference(m_sunId, KaDb::kHardOwnershipRef);
}

// Each test reports its error whether or not fixing is on, and changes the member only when it is.
// The limits are written as !(value > limit) so that a NaN, which fails the comparison, counts as
// an error too.
void KaViInfo::auditViInfo(KaDbAuditInfo* pAudit, const KaDbObject* pOwner)
{
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbDatabase* pDb = pOwner ? pOwner->database() : nullptr;
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // Without an owner, database or host services the texts are empty, yet errors are still counted
  // and printed.
  const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  int errors = 0;
  const auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    ++errors;
    pAudit->printError(pOwner, value, validation, fixText);
  };
  if (!(m_height > 1e-10))
  {
    report(text(660, m_height), text(553), text(568, 1.0));
    if (fix)
      m_height = 1.0;
  }
  if (!(m_lensLength > 1e-10))
  {
    report(text(661, m_lensLength), text(553), text(568, 50.0));
    if (fix)
      m_lensLength = 50.0;
  }
  const auto huge = [](double v) { return !(std::fabs(v) <= 1e100); };
  if (m_direction.isZeroLength(KaGeTol(0.001, 0.001)) || huge(m_direction.x) || huge(m_direction.y) ||
      huge(m_direction.z))
  {
    report(text(662), text(563), text(575));
    if (fix)
      m_direction = KaGeVector3d::kZAxis;
  }
  // ViewMode defines only the five low bits. A mode of 0x32 fails on bit 0x20 and is repaired to
  // 0x12.
  if ((m_viewMode & 0xE0) != 0)
  {
    report(text(663, static_cast<int>(m_viewMode)), text(563), text(576, static_cast<unsigned>(m_viewMode & 0x1F)));
    if (fix)
      m_viewMode &= 0x1F;
  }
  if (m_renderMode > 6)
  {
    report(text(664, static_cast<int>(m_renderMode)), text(558, 0, 6), text(569, 0));
    if (fix)
      m_renderMode = 0;
  }
  if (huge(m_twist))
  {
    report(text(665, m_twist), text(563), text(568, 0.0));
    if (fix)
      m_twist = 0.0;
  }
  if (errors == 0)
    return;
  pAudit->errorsFound(errors);
  if (fix)
    pAudit->errorsFixed(errors);
}

void KaViInfo::composeForLoadRenderMode(KaDbObject* pOwner, KaDb::SaveType, KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = pOwner ? pOwner->database() : nullptr;
  if (!m_visualStyleId.isNull() || !pDb)
    return;
  // Checked only after the early return, so an owner whose view already names a style need not be
  // open for write.
  pOwner->assertWriteEnabled();
  static const wchar_t* const kNames[] = {L"2dWireframe", L"Wireframe",     L"Hidden",          L"Flat",
                                          L"Gouraud",     L"FlatWithEdges", L"GouraudWithEdges"};
  // Render mode 2 from a 2004 file gives Hidden. A mode past 6 gives 2dWireframe but stays in
  // m_renderMode, where auditViInfo can still report it.
  const wchar_t* name = kNames[0];
  if (version > KaDb::kDHL_2004)
    m_renderMode = 0;
  else if (m_renderMode <= 6)
    name = kNames[m_renderMode];
  // A drawing whose named objects are not read as a dictionary (or missing) has no visual styles to name.
  KaDbObjectId stylesId;
  if (!KaDbDatabaseFiling(pDb).namedObjectsDictionaryId().isNull())
  {
    // On a KaError stylesId stays null and the load goes on instead of stopping.
    try
    {
      stylesId = pDb->getVisualStyleDictionaryId(false);
    }
    catch (const KaError&)
    {
    }
  }
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(stylesId.openObject(KaDb::kForRead).get());
  m_visualStyleId = pStyles.isNull() ? KaDbObjectId() : pStyles->getAt(KaString(name));
}
