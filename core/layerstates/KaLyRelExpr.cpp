/*
 * Tests one layer against one relation of a filter expression. filter picks the layer's property
 * by the variable name, turns it into text and compares that with the wildcard constant, ignoring
 * case, through matches. Lineweights go through a table since one value can have several
 * spellings, and names starting with VP go to filterInViewport, which asks for the values in the
 * active viewport of the active layout.
 */
#include "KaLyRelExpr.h"

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseHeaderView.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbLayoutOperations.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbViewport.h"
#include "KaLineTypeBuilder.h"

namespace
{
struct LineWeightText
{
  int value;
  const wchar_t* text;
  const wchar_t* shortForms[2];
};

// The text is the full form; the short forms are further spellings of the same value, so 20 is
// matched by "0.20" and by "0.2".
const LineWeightText kLineWeights[] = {
    {0, L"0.00", {L"0", L"0.0"}},  {5, L"0.05", {}},        {9, L"0.09", {}},         {13, L"0.13", {}},
    {15, L"0.15", {}},             {18, L"0.18", {}},        {20, L"0.20", {L"0.2"}},  {25, L"0.25", {}},
    {30, L"0.30", {L"0.3"}},       {35, L"0.35", {}},        {40, L"0.40", {L"0.4"}},  {50, L"0.50", {L"0.5"}},
    {53, L"0.53", {}},             {60, L"0.60", {L"0.6"}},  {70, L"0.70", {L"0.7"}},  {80, L"0.80", {L"0.8"}},
    {90, L"0.90", {L"0.9"}},       {100, L"1.00", {L"1.0", L"1"}}, {106, L"1.06", {}}, {120, L"1.20", {L"1.2"}},
    {140, L"1.40", {L"1.4"}},      {158, L"1.58", {}},       {200, L"2.00", {L"2", L"2.0"}}, {211, L"2.11", {}},
    {-1, L"ByLayer", {}},          {-2, L"ByBlock", {}},     {-3, L"Default", {}},
};

KaString trueFalse(bool value)
{
  return KaString(value ? L"True" : L"False");
}

KaString linetypeName(const KaDbObjectId& id)
{
  KaSmartPtr<KaDbLinetypeTableRecord> pLinetype(id.safeOpenObject(KaDb::kForRead));
  return pLinetype->getName();
}
} // namespace

// The constant comes first and the variable second; both are strings, so a swapped call still
// compiles.
KaLyRelExprImpl::KaLyRelExprImpl(const KaString& constant, const KaString& variable)
    : m_constant(constant), m_variable(variable)
{
}

bool KaLyRelExprImpl::matches(const KaString& value) const
{
  return kaWcMatchNoCase(value, m_constant);
}

KaString KaLyRelExprImpl::colorText(const KaCmColor& color)
{
  // A name wins over the method: the component values or the index are used only for a colour
  // without one.
  KaString name = color.colorName();
  if (!name.isEmpty())
    return name;
  switch (color.colorMethod())
  {
  case KaCmEntityColor::kByLayer:
    return KaString(L"BYLAYER");
  case KaCmEntityColor::kByBlock:
    return KaString(L"BYBLOCK");
  case KaCmEntityColor::kByColor:
    return KaString().format(L"%d,%d,%d", int(color.red()), int(color.green()), int(color.blue()));
  case KaCmEntityColor::kNone:
    return KaString(L"None");
  case KaCmEntityColor::kLayerOff:
    return KaString();
  default:
    return KaString().format(L"%d", int(color.colorIndex()));
  }
}

KaString KaLyRelExprImpl::transparencyText(const KaCmTransparency& transparency)
{
  // Opacity becomes a whole percentage of transparency, cut rather than rounded: alpha 255 gives
  // 0, 127 gives 50 and 128 gives 49.
  return KaString().format(L"%d", int(100.0 * (1.0 - transparency.alpha() / 255.0)));
}

bool KaLyRelExprImpl::compareWithLineWeight(KaDb::LineWeight lineWeight) const
{
  for (const LineWeightText& row : kLineWeights)
  {
    if (row.value != int(lineWeight))
      continue;
    for (const wchar_t* pShort : row.shortForms)
      if (pShort && matches(KaString(pShort)))
        return true;
    return matches(KaString(row.text));
  }
  // A value outside the table is compared as empty text.
  return matches(KaString());
}

bool KaLyRelExprImpl::filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const
{
  // Names are compared exactly, in capitals; a spelling such as "name" falls through to the end
  // and passes every layer.
  const std::wstring& v = m_variable.str();
  if (v == L"NAME")
    return matches(pLayer->getName());
  if (v == L"COLOR")
    return matches(colorText(pLayer->color()));
  if (v == L"LINETYPE")
    return matches(linetypeName(pLayer->linetypeObjectId()));
  if (v == L"LINEWEIGHT")
    return compareWithLineWeight(pLayer->lineWeight());
  if (v == L"PLOTSTYLENAME")
    return matches(pLayer->plotStyleName());
  if (v == L"TRANSPARENCY")
    return matches(transparencyText(pLayer->transparency()));
  if (v == L"OFF")
    return matches(trueFalse(pLayer->isOff()));
  if (v == L"FROZEN")
    return matches(trueFalse(pLayer->isFrozen()));
  if (v == L"LOCKED")
    return matches(trueFalse(pLayer->isLocked()));
  if (v == L"PLOTTABLE")
    return matches(trueFalse(pLayer->isPlottable()));
  if (v == L"USED")
    return matches(trueFalse(pLayer->isInUse()));
  if (v == L"NEWVPFROZEN")
    return matches(trueFalse(pLayer->VPDFLT()));
  // NEWVPFROZEN does not start with VP and is answered above from the layer itself.
  if (v.size() > 2 && v.compare(0, 2, L"VP") == 0)
    return filterInViewport(pLayer, pDb);
  return true;
}

bool KaLyRelExprImpl::filterInViewport(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const
{
  // Checked before the layout is opened: with TILEMODE on, model space is active and there is no
  // layout viewport to ask.
  if (!pDb || KaDbDatabaseHeaderView(pDb).getTILEMODE())
    return true;
  KaSmartPtr<KaDbBlockTableRecord> pBlock(kadbActiveLayoutBlockId(pDb).safeOpenObject(KaDb::kForRead));
  KaSmartPtr<KaDbLayout> pLayout(pBlock->getLayoutId().safeOpenObject(KaDb::kForRead));
  const KaDbObjectId viewportId = pLayout->activeViewportId();
  if (viewportId.isNull())
    return true;
  KaSmartPtr<KaDbViewport> pViewport(viewportId.safeOpenObject(KaDb::kForRead));
  const std::wstring& v = m_variable.str();
  if (v == L"VPFROZEN")
    return matches(trueFalse(pViewport->isLayerFrozenInViewport(pLayer->objectId())));
  if (v == L"VPCOLOR")
  {
    // Matched by the display name, not by colorText as COLOR is, so the same colour may need
    // another constant here.
    KaCmColor color = pLayer->color(viewportId);
    return matches(color.colorNameForDisplay());
  }
  if (v == L"VPLINETYPE")
    return matches(linetypeName(pLayer->linetypeObjectId(viewportId)));
  if (v == L"VPLINEWEIGHT")
    return compareWithLineWeight(pLayer->lineWeight(viewportId));
  if (v == L"VPPLOTSTYLENAME")
    return matches(pLayer->plotStyleName(viewportId));
  if (v == L"VPTRANSPARENCY")
    return matches(transparencyText(pLayer->transparency(viewportId)));
  if (v == L"VPOVERRIDES")
    return matches(trueFalse(pLayer->hasOverrides(viewportId)));
  // An unlisted VP name is compared as empty text, unlike other unknown names, which pass every
  // layer.
  return matches(KaString());
}
