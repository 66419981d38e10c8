/*
 * Keeps a multiline style's values and carries them to and from DWG and DXF. The public methods
 * check for read or write access and then work on the record that KaDbMlineStyleImpl::getImpl
 * returns. DWG goes through one function for each direction, which must agree on the order of the
 * fields. DXF is written in one pass but read group by group, with m_inElements telling whether a
 * colour belongs to the fill or to a line. A line's linetype is held both as an id and as a name,
 * since either may be all that a file or drawing gives.
 */
#include "KaDbMlineStyle.h"
#include "KaDbMlineStyleImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"

namespace
{
// Declared ahead because the description's steps name these functions before their bodies appear.
KaResult dwgInBody(KaDbMlineStyle* pStyle, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbMlineStyle* pStyle, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbMlineStyle* pStyle, KaDbDxfFiler* pFiler);

// The limit holds in addElement and audit; the readers take more lines than this, and audit trims
// them.
constexpr int kMaxElements = 16;
// Linetype numbers of DWG files before 2018.
constexpr KaInt16 kByLayerIndex = 32767;
constexpr KaInt16 kByBlockIndex = 32766;
} // namespace

// DXF: name, flags, description, fill colour, cap angles (degrees), then the lines (count, each offset,
// colour, linetype name); DWG: the same values in its own order, linetypes as numbers (before 2018) or
// references.
template <>
struct KaDbClassDescription<KaDbMlineStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbMlineStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The null stands where a DXF reader would go: dxfReadOwn takes the groups instead.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbMlineStyle"), kaCustom<KaDbMlineStyle>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbMlineStyle, KaDbObject, 73, L"AcDbMlineStyle", L"MLINESTYLE")

namespace
{
// Gives null when there is no database or opening the table throws KaError, so a style can still
// be read or set up without linetypes. Callers must test the result before looking up a name.
KaDbSymbolTablePtr linetypes(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbSymbolTablePtr();
  try
  {
    return KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  }
  catch (const KaError&)
  {
    return KaDbSymbolTablePtr();
  }
}

// The record's present name wins over the filed one, so a renamed linetype goes out under its new
// name. With a null or erased id the filed name is used, and BYLAYER when that is empty too.
KaString linetypeNameOf(const KaDbMlineStyleImpl::Element& e)
{
  if (!e.linetypeId.isNull() && !e.linetypeId.isErased())
  {
    KaDbObjectPtr p = e.linetypeId.openObject(KaDb::kForRead);
    if (KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(p.get()); !pRecord.isNull())
      return pRecord->getName();
  }
  return e.linetypeName.isEmpty() ? KaString(L"BYLAYER") : e.linetypeName;
}

// Colour numbers up to 2000 (kept by every filer kind), true colours after.
void dwgInColor(KaCmColor& color, KaDbDwgFiler* pFiler)
{
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
    color.dwgIn(pFiler);
  else
    color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
}

void dxfOutBody(const KaDbMlineStyle* pStyle, KaDbDxfFiler* pFiler)
{
  const KaDbMlineStyleImpl* p = KaDbMlineStyleImpl::getImpl(pStyle);
  pFiler->wrString(2, p->m_name);
  pFiler->wrInt16(70, p->m_flags);
  pFiler->wrString(3, p->m_description);
  p->m_fillColor.dxfOut(pFiler, 0);
  pFiler->wrAngle(51, kaEntityDegrees(p->m_startAngle));
  pFiler->wrAngle(52, kaEntityDegrees(p->m_endAngle));
  // The count must come before the lines: on reading, group 71 is what turns the following colours
  // from the fill to the lines.
  pFiler->wrInt16(71, static_cast<KaInt16>(p->m_elements.size()));
  for (const auto& e : p->m_elements)
  {
    pFiler->wrDouble(49, e.offset);
    e.color.dxfOut(pFiler, 0);
    pFiler->wrName(6, linetypeNameOf(e));
  }
}

KaResult dwgInBody(KaDbMlineStyle* pStyle, KaDbDwgFiler* pFiler)
{
  KaDbMlineStyleImpl* p = KaDbMlineStyleImpl::getImpl(pStyle);
  p->m_name = pFiler->rdString();
  p->m_description = pFiler->rdString();
  p->m_flags = pFiler->rdInt16();
  dwgInColor(p->m_fillColor, pFiler);
  p->m_startAngle = pFiler->rdDouble();
  p->m_endAngle = pFiler->rdDouble();
  // The count is a single byte, so at most 255 lines; assign drops whatever lines the style held
  // before.
  const int count = pFiler->rdUInt8();
  p->m_elements.assign(static_cast<std::size_t>(count), {});
  KaDbSymbolTablePtr pTable = linetypes(pFiler->database());
  for (auto& e : p->m_elements)
  {
    e.offset = pFiler->rdDouble();
    dwgInColor(e.color, pFiler);
    if (pFiler->dwgVersion() >= KaDb::kDHL_2018)
    {
      e.linetypeId = pFiler->rdHardPointerId();
      // With a reference the name comes from the linetype record; clearing it leaves no stale name
      // to fall back on.
      e.linetypeName = KaString();
    }
    else
    {
      // Numbers name only the two kinds every drawing has; others are kept by name in the DXF form.
      const KaInt16 index = pFiler->rdInt16();
      e.linetypeName = index == kByBlockIndex ? KaString(L"BYBLOCK") : KaString(L"BYLAYER");
      e.linetypeId = pTable.isNull() ? KaDbObjectId() : pTable->getAt(e.linetypeName);
    }
  }
  return eOk;
}

void dwgOutBody(const KaDbMlineStyle* pStyle, KaDbDwgFiler* pFiler)
{
  const KaDbMlineStyleImpl* p = KaDbMlineStyleImpl::getImpl(pStyle);
  pFiler->wrString(p->m_name);
  pFiler->wrString(p->m_description);
  pFiler->wrInt16(p->m_flags);
  p->m_fillColor.dwgOut(pFiler);
  pFiler->wrDouble(p->m_startAngle);
  pFiler->wrDouble(p->m_endAngle);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_elements.size()));
  for (const auto& e : p->m_elements)
  {
    pFiler->wrDouble(e.offset);
    e.color.dwgOut(pFiler);
    // The same version test as in dwgInBody, or the fields after it would be read out of step.
    // Before 2018 any name but BYBLOCK goes out as 32767, so a line of a named linetype is filed
    // as ByLayer.
    if (pFiler->dwgVersion() >= KaDb::kDHL_2018)
      pFiler->wrHardPointerId(e.linetypeId);
    else
      pFiler->wrInt16(linetypeNameOf(e).iCompare(L"BYBLOCK") == 0 ? kByBlockIndex : kByLayerIndex);
  }
}
} // namespace

KaDbMlineStyleImpl* KaDbMlineStyleImpl::getImpl(const KaDbMlineStyle* pObject)
{
  return static_cast<KaDbMlineStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMlineStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbMlineStyle>(this, pFiler, groupCode, pData);
}

// Returns true for a group it has consumed and false for one that is not the style's own. The
// order of groups matters: 49 opens a line, and the colour and linetype after it go to that line.
bool KaDbMlineStyleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 2:
    m_name = pFiler->rdString();
    return true;
  case 70:
    m_flags = pFiler->rdInt16();
    return true;
  case 3:
    m_description = pFiler->rdString();
    return true;
  case 51:
    m_startAngle = kaEntityRadians(pFiler->rdAngle());
    return true;
  case 52:
    m_endAngle = kaEntityRadians(pFiler->rdAngle());
    return true;
  case 71:
    // The filed count is read only to move past it; the number of 49 groups decides how many lines
    // there are.
    pFiler->rdInt16();
    m_elements.clear();
    m_inElements = true;
    return true;
  case 49:
    m_elements.emplace_back();
    m_elements.back().offset = pFiler->rdDouble();
    return true;
  case 62:
  case 420:
  case 430:
  {
    // Before group 71 a colour is the fill's; after it, the latest line's. A colour between 71 and
    // the first 49 still goes to the fill.
    KaCmColor& color = m_inElements && !m_elements.empty() ? m_elements.back().color : m_fillColor;
    if (groupCode == 62)
      color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
    else if (groupCode == 420)
      color.setColor((static_cast<KaUInt32>(pFiler->rdInt32()) & 0x00FFFFFF) | (KaUInt32(KaCmEntityColor::kByColor) << 24));
    else
      color.setNamesFromDictionaryKey(pFiler->rdString());
    return true;
  }
  case 6:
  {
    const KaString name = pFiler->rdString();
    // A linetype ahead of the first line has no owner; its value has already been read, so the
    // group is dropped and reading goes on.
    if (m_elements.empty())
      return true;
    auto& e = m_elements.back();
    e.linetypeName = name;
    // The style may not belong to a database yet while it is being read, so the filer's database
    // stands in.
    KaDbSymbolTablePtr pTable = linetypes(database() ? database() : pFiler->database());
    e.linetypeId = pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
    return true;
  }
  default:
    return false;
  }
}

KaResult KaDbMlineStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMlineStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbMlineStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbMlineStyleImpl* p = KaDbMlineStyleImpl::getImpl(this);
  // Cleared before reading so that the fill colour of a style read again does not land on one of
  // its old lines.
  p->m_inElements = false;
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  p->m_inElements = false;
  return res;
}

void KaDbMlineStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// The angles are held to the same 10 to 170 degrees as the setters, with 90 as the replacement
// value. Surplus lines are reported in either case but removed only when errors are being fixed;
// the first 16 stay.
void KaDbMlineStyleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const wchar_t* name = L"MLINESTYLE";
  const double low = kaEntityRadians(10.0), high = kaEntityRadians(170.0);
  kaEntityAuditReal(pAudit, m_id, name, L"start angle", m_startAngle, low, high, kaEntityRadians(90.0));
  kaEntityAuditReal(pAudit, m_id, name, L"end angle", m_endAngle, low, high, kaEntityRadians(90.0));
  for (auto& e : m_elements)
    kaEntityAuditReal(pAudit, m_id, name, L"line offset", e.offset, -1e300, 1e300, 0.0);
  if (m_elements.size() > kMaxElements)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%d lines", static_cast<int>(m_elements.size())),
                         KaString(L"more than 16"), KaString(L"the lines past the 16th removed"));
    if (pAudit->fixErrors())
      m_elements.resize(kMaxElements);
  }
}

KaDbMlineStyle::KaDbMlineStyle() : KaDbObject(new KaDbMlineStyleImpl) {}

void KaDbMlineStyle::initMlineStyle()
{
  assertWriteEnabled();
  KaDbMlineStyleImpl* p = KaDbMlineStyleImpl::getImpl(this);
  p->m_name = KaString(L"Standard");
  p->m_description = KaString();
  p->m_flags = 0;
  p->m_fillColor = KaCmColor();
  p->m_startAngle = p->m_endAngle = kaEntityRadians(90.0);
  p->m_elements.clear();
  KaDbSymbolTablePtr pTable = linetypes(database());
  // Largest offset first, the order addElement keeps, since these lines are pushed without
  // sorting.
  for (double offset : {0.5, -0.5})
  {
    KaDbMlineStyleImpl::Element e;
    e.offset = offset;
    e.linetypeName = KaString(L"BYLAYER");
    e.linetypeId = pTable.isNull() ? KaDbObjectId() : pTable->getAt(e.linetypeName);
    p->m_elements.push_back(e);
  }
}

KaString KaDbMlineStyle::name() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_name;
}

KaResult KaDbMlineStyle::setName(const KaString& name)
{
  if (name.isEmpty())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_name = name;
  return eOk;
}

KaString KaDbMlineStyle::description() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_description;
}

void KaDbMlineStyle::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_description = description;
}

int KaDbMlineStyle::flags() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_flags;
}

void KaDbMlineStyle::setFlags(int flags)
{
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_flags = static_cast<KaInt16>(flags);
}

KaCmColor KaDbMlineStyle::fillColor() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_fillColor;
}

void KaDbMlineStyle::setFillColor(const KaCmColor& color)
{
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_fillColor = color;
}

double KaDbMlineStyle::startAngle() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_startAngle;
}

KaResult KaDbMlineStyle::setStartAngle(double angle)
{
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  if (!(angle >= kaEntityRadians(10.0) && angle <= kaEntityRadians(170.0)))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_startAngle = angle;
  return eOk;
}

double KaDbMlineStyle::endAngle() const
{
  assertReadEnabled();
  return KaDbMlineStyleImpl::getImpl(this)->m_endAngle;
}

KaResult KaDbMlineStyle::setEndAngle(double angle)
{
  if (!(angle >= kaEntityRadians(10.0) && angle <= kaEntityRadians(170.0)))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineStyleImpl::getImpl(this)->m_endAngle = angle;
  return eOk;
}

int KaDbMlineStyle::numElements() const
{
  assertReadEnabled();
  return static_cast<int>(KaDbMlineStyleImpl::getImpl(this)->m_elements.size());
}

bool KaDbMlineStyle::getElementAt(int index, double& offset, KaCmColor& color, KaDbObjectId& linetypeId) const
{
  assertReadEnabled();
  const auto& elements = KaDbMlineStyleImpl::getImpl(this)->m_elements;
  if (index < 0 || index >= static_cast<int>(elements.size()))
    return false;
  offset = elements[index].offset;
  color = elements[index].color;
  linetypeId = elements[index].linetypeId;
  return true;
}

KaString KaDbMlineStyle::elementLinetypeName(int index) const
{
  assertReadEnabled();
  const auto& elements = KaDbMlineStyleImpl::getImpl(this)->m_elements;
  return index < 0 || index >= static_cast<int>(elements.size()) ? KaString() : linetypeNameOf(elements[index]);
}

int KaDbMlineStyle::addElement(double offset, const KaCmColor& color, const KaDbObjectId& linetypeId)
{
  auto& elements = KaDbMlineStyleImpl::getImpl(this)->m_elements;
  // Checked before anything changes: a full style or an offset that is infinite or NaN gives -1.
  if (elements.size() >= kMaxElements || !std::isfinite(offset))
    return -1;
  assertWriteEnabled();
  KaDbMlineStyleImpl::Element e;
  e.offset = offset;
  e.color = color;
  e.linetypeId = linetypeId;
  // Finds the first line with a smaller offset. With lines at 0.5 and -0.5, adding 0.0 gives index
  // 1; adding another 0.5 also gives 1, as equal offsets keep the order they were added in.
  auto at = std::find_if(elements.begin(), elements.end(), [&](const auto& x) { return x.offset < offset; });
  const int index = static_cast<int>(at - elements.begin());
  elements.insert(at, e);
  return index;
}

// Later lines move down one index. A multiline is drawn by pairing its k-th line with the k-th
// element here, so removing one shifts the colours and linetypes of the lines after it.
KaResult KaDbMlineStyle::removeElementAt(int index)
{
  auto& elements = KaDbMlineStyleImpl::getImpl(this)->m_elements;
  if (index < 0 || index >= static_cast<int>(elements.size()))
    return eInvalidIndex;
  assertWriteEnabled();
  elements.erase(elements.begin() + index);
  return eOk;
}
