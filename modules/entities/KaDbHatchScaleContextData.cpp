/*
 * Files, audits and copies a hatch pattern kept for one annotation scale: a scale factor and a
 * list of lines, each with an angle, a base point, an offset and dashes. DWG and DXF each have a
 * reader and a writer, and all four let the base class handle its own data first. copyFrom brings
 * the pattern in from a hatch, and KaDbHatchImpl::copyFromContextData at the end carries it back.
 * The file readers store the scale unchecked, so the audit and the copy back to the hatch test it
 * again.
 */
#include "KaDbHatchScaleContextData.h"
#include "KaDbHatchScaleContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbHatch.h"
#include "KaDbHatchImpl.h"
#include "KaDbObjectContextDataFiling.h"

#include <cmath>
#include <limits>

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbHatchScaleContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbHatchScaleContextData", L"ACDB_HATCHSCALECONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_HATCHSCALECONTEXTDATA_CLASS";
using Impl = KaDbHatchScaleContextDataImpl;

// The finite test is needed beside the comparison, since infinity is also above 0.
bool validScale(double scale)
{
  return std::isfinite(scale) && scale > 0.0;
}

bool finiteLine(const KaHatchPatternManager::Line& line)
{
  bool finite = std::isfinite(line.angle) && std::isfinite(line.base.x) && std::isfinite(line.base.y) &&
                std::isfinite(line.offset.x) && std::isfinite(line.offset.y);
  // Only finiteness counts here, so zero and negative dashes pass.
  for (double d : line.dashes)
    finite = finite && std::isfinite(d);
  return finite;
}
} // namespace

// The cast is unchecked and holds because the constructor makes a record of this type. It also
// turns a const object into a writable record, so const methods must take care not to change it.
Impl* Impl::getImpl(const KaDbHatchScaleContextData* pData)
{
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

// The fields must be read in the order dwgOutContextData writes them. A refused count ends the
// read with the scale and the lines read so far already stored.
KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  m_patternScale = pFiler->rdDouble();
  const KaInt32 lines = pFiler->rdInt32();
  // The count comes from the file and is tested before it drives the loop.
  if (!kaContextDataCountOk(lines))
    return eInvalidInput;
  m_lines.clear();
  for (KaInt32 i = 0; i < lines; ++i)
  {
    KaHatchPatternManager::Line line;
    line.angle = pFiler->rdDouble();
    line.base = pFiler->rdPoint2d();
    line.offset.x = pFiler->rdDouble();
    line.offset.y = pFiler->rdDouble();
    const KaInt32 dashes = pFiler->rdInt32();
    if (!kaContextDataCountOk(dashes))
      return eInvalidInput;
    for (KaInt32 k = 0; k < dashes; ++k)
      line.dashes.push_back(pFiler->rdDouble());
    // A line joins the list only once its dashes are read, so a refused dash count leaves no
    // half-read line behind.
    m_lines.push_back(std::move(line));
  }
  return eOk;
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrDouble(m_patternScale);
  pFiler->wrInt32(static_cast<KaInt32>(m_lines.size()));
  for (const KaHatchPatternManager::Line& line : m_lines)
  {
    pFiler->wrDouble(line.angle);
    pFiler->wrPoint2d(line.base);
    pFiler->wrDouble(line.offset.x);
    pFiler->wrDouble(line.offset.y);
    pFiler->wrInt32(static_cast<KaInt32>(line.dashes.size()));
    for (double d : line.dashes)
      pFiler->wrDouble(d);
  }
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  // min() of a double is its smallest positive normal value, not its most negative one, so 0 and
  // negative scales fall outside the range.
  kaEntityAuditReal(pAudit, m_id, kName, L"pattern scale", m_patternScale, std::numeric_limits<double>::min(),
                    std::numeric_limits<double>::max(), 1.0);
  std::size_t bad = 0;
  for (const KaHatchPatternManager::Line& line : m_lines)
    bad += finiteLine(line) ? 0 : 1;
  if (bad == 0)
    return;
  // One finding covers the lot: with 2 bad lines out of 5 it says "2 pattern lines".
  kaEntityAuditFinding(pAudit, m_id, kName, KaString().format(L"%d pattern lines", static_cast<int>(bad)),
                       KaString(L"not finite"), KaString(L"removed"));
  // The same test that counted the lines picks those to remove, so the number reported is the
  // number erased. Without fixing, the list stays as it was.
  if (pAudit->fixErrors())
    std::erase_if(m_lines, [](const KaHatchPatternManager::Line& line) { return !finiteLine(line); });
}

KaDbHatchScaleContextData::KaDbHatchScaleContextData() : KaDbAnnotScaleObjectContextData(new Impl)
{
}

double KaDbHatchScaleContextData::patternScale() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_patternScale;
}

KaResult KaDbHatchScaleContextData::setPatternScale(double scale)
{
  // Tested before write access is asserted, so a refused scale leaves the object untouched.
  if (!validScale(scale))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_patternScale = scale;
  return eOk;
}

// The lines come back as a copy; changes to it reach the object only through setPatternLines.
KaHatchPatternManager::Pattern KaDbHatchScaleContextData::patternLines() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_lines;
}

// The lines are stored unchecked; values that are not finite are left for the audit to find.
void KaDbHatchScaleContextData::setPatternLines(const KaHatchPatternManager::Pattern& lines)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_lines = lines;
}

void KaDbHatchScaleContextData::copyFrom(const KaRxObject* pSource)
{
  copyFromEntity<KaDbHatch>(pSource, [this](const KaDbHatch& hatch) {
    const KaDbHatchImpl* pFrom = KaDbHatchImpl::getImpl(&hatch);
    Impl::getImpl(this)->m_patternScale = pFrom->m_patternScale;
    Impl::getImpl(this)->m_lines = pFrom->m_lines;
  });
}

// Without the subclass marker the read ends well and the pattern stays as it was. The old lines
// are cleared only after the marker is found, because the groups that follow append to the list.
KaResult KaDbHatchScaleContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  if (!pFiler->atSubclassData(L"AcDbHatchScaleContextData"))
    return eOk;
  pImpl->m_lines.clear();
  // A line starts at its angle; values before any angle start one too.
  const auto current = [pImpl](bool start) -> KaHatchPatternManager::Line* {
    if (start || pImpl->m_lines.empty())
    {
      // The groups can name more lines than the limit allows; a null answer makes the caller
      // refuse the group.
      if (pImpl->m_lines.size() >= static_cast<std::size_t>(kContextDataMaxCount))
        return nullptr;
      pImpl->m_lines.emplace_back();
    }
    return &pImpl->m_lines.back();
  };
  // True means the group's value was taken from the filer. False is returned before anything is
  // read, so a refused group's value is still unread.
  const int skipped = kaContextDataReadGroups(pFiler, [&](int code) {
    KaHatchPatternManager::Line* pLine = nullptr;
    switch (code)
    {
    case 41:
      pImpl->m_patternScale = pFiler->rdDouble();
      return true;
    case 78:
    case 79:
      pFiler->rdInt16(); // counts: the groups read are what counts
      return true;
    case 53:
      // Each 53 opens a new line, while 43 to 46 and 49 go to the latest one: 53, 43, 49, 49, 53
      // gives two lines, the first with two dashes.
      if (!(pLine = current(true)))
        return false;
      // DXF gives the angle in degrees and the record holds radians: 90 becomes about 1.5708.
      pLine->angle = kaEntityRadians(pFiler->rdDouble());
      return true;
    case 43:
    case 44:
    case 45:
    case 46:
    case 49:
      // The dash limit concerns 49 alone, since the other codes overwrite a single value and
      // cannot grow the line.
      if (!(pLine = current(false)) ||
          (code == 49 && pLine->dashes.size() >= static_cast<std::size_t>(kContextDataMaxCount)))
        return false;
      {
        const double value = pFiler->rdDouble();
        if (code == 43)
          pLine->base.x = value;
        else if (code == 44)
          pLine->base.y = value;
        else if (code == 45)
          pLine->offset.x = value;
        else if (code == 46)
          pLine->offset.y = value;
        else
          pLine->dashes.push_back(value);
      }
      return true;
    default:
      return false;
    }
  });
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbHatchScaleContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbHatchScaleContextData");
  pFiler->wrDouble(41, pImpl->m_patternScale);
  KaDbHatchImpl::dxfOutPatternLines(pFiler, pImpl->m_lines);
}

// The hatch takes its pattern at a scale; a solid fill has none to take.
void KaDbHatchImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  KaDbHatchScaleContextDataPtr pHatch = KaDbHatchScaleContextData::cast(pData);
  // Data of another class casts to null and changes nothing. A solid fill that was read with
  // pattern groups still takes the pattern.
  if (pHatch.isNull() || (m_solidFill && !m_hasPatternData))
    return;
  const Impl* pFrom = Impl::getImpl(pHatch.get());
  // A bad scale is passed over by itself: a hatch at 2.0 given data with scale 0 stays at 2.0 but
  // still takes the lines.
  if (validScale(pFrom->m_patternScale))
    m_patternScale = pFrom->m_patternScale;
  m_lines = pFrom->m_lines;
}
