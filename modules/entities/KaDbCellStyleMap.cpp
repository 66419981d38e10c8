/*
 * Keeps an ordered list of table cell styles, looked up by name without regard to case. The class
 * description holds one custom step made of the four style functions, and the filing methods hand
 * over to it, so DWG and DXF fill and write the same list. setCellStyles refuses empty and
 * repeated names; a list read from a file is not checked for them on reading, and audit renames
 * the repeats.
 */
#include "KaDbCellStyleMap.h"
#include "KaDbCellStyleMapImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbCellStyleMapImpl;
constexpr const wchar_t* kName = L"CELLSTYLEMAP";

KaResult dwgInStyles(KaDbCellStyleMap* pMap, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pMap);
  const KaInt32 count = pFiler->rdInt32();
  // Tested before the list is sized, so that a damaged count reserves no memory; 65535 styles is
  // the most taken.
  if (count < 0 || count > 0xFFFF)
    return eMakeMeProxy;
  p->m_styles.assign(static_cast<size_t>(count), KaDbTableCellStyle());
  // The true asks for the style's identity too. Reading and writing must pass the same value, or
  // the stream goes out of step.
  for (KaDbTableCellStyle& style : p->m_styles)
    style.dwgIn(pFiler, true);
  return eOk;
}

void dwgOutStyles(const KaDbCellStyleMap* pMap, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pMap);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_styles.size()));
  for (const KaDbTableCellStyle& style : p->m_styles)
    style.dwgOut(pFiler, true);
}

// Read at the marker: the styles reuse codes (90, 300, ...) in a fixed sequence.
KaResult dxfInStyles(KaDbCellStyleMap* pMap, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pMap);
  const KaInt32 count = KaDbTableCellStyle::checkedCount(KaDbTableCellStyle::readInt32(pFiler, 90), L"cell style");
  p->m_styles.assign(static_cast<size_t>(count), KaDbTableCellStyle());
  for (KaDbTableCellStyle& style : p->m_styles)
  {
    // Takes the tag that dxfOutStyles writes ahead of each style.
    KaDbTableCellStyle::expectText(pFiler, 300, L"CELLSTYLE");
    style.dxfIn(pFiler, true);
  }
  return eOk;
}

void dxfOutStyles(const KaDbCellStyleMap* pMap, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pMap);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_styles.size()));
  for (const KaDbTableCellStyle& style : p->m_styles)
  {
    pFiler->wrString(300, L"CELLSTYLE");
    style.dxfOut(pFiler, true);
  }
}
} // namespace

// DXF: the count, then each style as "CELLSTYLE" and its format with identity; DWG: the same without tags.
template <>
struct KaDbClassDescription<KaDbCellStyleMap>
{
  using Base = KaDbObject;
  using Impl = KaDbCellStyleMapImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The steps are filed in this order, and the marker comes first because the DXF styles are read
  // from it.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbCellStyleMap"),
      kaCustom<KaDbCellStyleMap>("styles", dwgInStyles, dwgOutStyles, dxfInStyles, dxfOutStyles));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbCellStyleMap, KaDbObject, L"AcDbCellStyleMap", L"CELLSTYLEMAP", KaDb::kDHL_2004, 0,
                             1152, L"ObjectDBX Classes")

KaDbCellStyleMapImpl* KaDbCellStyleMapImpl::getImpl(const KaDbCellStyleMap* pObject)
{
  return static_cast<KaDbCellStyleMapImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbCellStyleMapImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbCellStyleMap>(this, pFiler, groupCode, pData);
}

// Takes no group, since dxfInStyles reads the styles in one run at the marker.
bool KaDbCellStyleMapImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

// Text heights and margins a drawing cannot draw are mended; a name given twice is renamed.
void KaDbCellStyleMapImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  constexpr double kBig = 1e300;
  for (size_t i = 0; i < m_styles.size(); ++i)
  {
    KaDbTableCellStyle& style = m_styles[i];
    // Built before any renaming, so the findings name the style as it was.
    const KaString what = L"cell style \"" + style.name + L"\"";
    kaEntityAuditReal(pAudit, m_id, kName, (what + L" text height").c_str(), style.content.textHeight, 0.0, kBig, 0.0);
    for (double& margin : style.margins)
      kaEntityAuditReal(pAudit, m_id, kName, (what + L" margin").c_str(), margin, 0.0, kBig, 0.0);
    // Only earlier styles are compared, so the first holder of a name keeps it and the later one
    // changes.
    for (size_t j = 0; j < i; ++j)
    {
      if (m_styles[j].name.iCompare(style.name.c_str()) != 0)
        continue;
      // The suffix is the place in the list counted from 0: a repeated "Data" at index 3 becomes
      // "Data_3".
      const KaString renamed = style.name + KaString().format(L"_%d", int(i));
      kaEntityAuditFinding(pAudit, m_id, kName, what, KaString(L"name given twice"), L"renamed \"" + renamed + L"\"");
      if (pAudit->fixErrors())
        style.name = renamed;
      // One finding per style is enough, even when several earlier ones bear its name.
      break;
    }
  }
}

KaDbCellStyleMap::KaDbCellStyleMap() : KaDbObject(new KaDbCellStyleMapImpl) {}

int KaDbCellStyleMap::numCellStyles() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_styles.size());
}

// The pointer leads into the map's own list, so it holds only until setCellStyles or a new reading
// replaces that list. Null means no style has the name.
const KaDbTableCellStyle* KaDbCellStyleMap::cellStyle(const KaString& name) const
{
  assertReadEnabled();
  for (const KaDbTableCellStyle& style : Impl::getImpl(this)->m_styles)
    if (style.name.iCompare(name.c_str()) == 0)
      return &style;
  return nullptr;
}

// Gives a copy, which the caller can change and hand back through setCellStyles.
std::vector<KaDbTableCellStyle> KaDbCellStyleMap::cellStyles() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_styles;
}

// All names are checked before anything changes, so a refused call leaves the map as it was.
// "Data" beside "DATA" is refused, as case does not count.
KaResult KaDbCellStyleMap::setCellStyles(const std::vector<KaDbTableCellStyle>& styles)
{
  for (size_t i = 0; i < styles.size(); ++i)
  {
    if (styles[i].name.isEmpty())
      return eInvalidInput;
    for (size_t j = 0; j < i; ++j)
      if (styles[j].name.iCompare(styles[i].name.c_str()) == 0)
        return eInvalidInput;
  }
  assertWriteEnabled();
  Impl::getImpl(this)->m_styles = styles;
  // Set on the stored copies, whose names have all passed the test above; the caller's styles stay
  // as they are.
  for (KaDbTableCellStyle& style : Impl::getImpl(this)->m_styles)
    style.named = true;
  return eOk;
}

// This and the three methods below only check access and run the steps of kSteps, so a change to
// the filed data belongs there.
KaResult KaDbCellStyleMap::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbCellStyleMap::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbCellStyleMap::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbCellStyleMap::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
