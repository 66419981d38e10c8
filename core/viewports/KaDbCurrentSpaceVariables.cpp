/*
 * Answers and changes the variables tied to the current space: the current layout, the current
 * viewport number, annotation settings and the VS* variables of the active viewport's visual
 * style. getVariable and applyVariable select by name; VS* names go on to getVisual and
 * applyVisual, which translate between variable values and numbered style traits. A VS* change
 * goes through visualStyleForEdit, which swaps a named style for an anonymous copy first, so the
 * named one stays as it was. CVPORT numbering in model space rests on the order made by
 * activeRecords, for reading and writing alike. install() registers the functions and the style
 * reference check.
 */
#include "KaDbCurrentSpaceVariables.h"

#include "KaCmColor.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbActiveViewport.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDefaultVisualStyles.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbLayoutOperations.h"
#include "KaDbObjectIterator.h"
#include "KaDbQuasiVariables.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbUnitsFormatter.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaDbVisualStyleImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaGiVariant.h"
#include "KaRxClass.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace
{
bool is(const wchar_t* name, const wchar_t* what)
{
  return std::wcscmp(name, what) == 0;
}

KaResBufPtr shortRb(int value)
{
  return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
}

// Tests for null and drops const, so that the lookups of the current layout and of the
// dictionaries can be made while a variable is just being read.
KaDbDatabase* writable(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return const_cast<KaDbDatabase*>(pDb);
}

// Opens the layout in the mode asked and throws for an object of another class, so callers use the
// result without a null test.
KaDbLayoutPtr openCurrentLayout(const KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  KaDbLayoutPtr pLayout = KaDbLayout::cast(kadbCurrentLayoutId(writable(pDb)).safeOpenObject(mode).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the current layout"));
  return pLayout;
}

// The "*Active" records of the viewport table in ascending handle order.
std::vector<KaDbObjectId> activeRecords(const KaDbDatabase* pDb)
{
  std::vector<KaDbObjectId> ids;
  KaDbViewportTablePtr pTable =
      KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport table"));
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    // Several records may carry this name, one for each tile of the current arrangement; the
    // comparison ignores case.
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = it->getRecord();
    if (!pRecord.isNull() && pRecord->getName().iCompare(L"*Active") == 0)
      ids.push_back(it->getRecordId());
  }
  // This order fixes the CVPORT numbers: the record with the lowest handle is 2, the next 3.
  // cvport and setCvport both count on it.
  std::sort(ids.begin(), ids.end(), [](const KaDbObjectId& a, const KaDbObjectId& b) {
    return a.getHandle() < b.getHandle();
  });
  return ids;
}

// The active viewport of a layout: the first of its activity order, else the one paper space ranks first.
KaDbViewportPtr openLayoutViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  // The layout is opened for reading just to fetch the id; mode applies to the viewport.
  KaDbObjectId id = openCurrentLayout(pDb, KaDb::kForRead)->activeViewportId();
  KaDbObjectPtr pObject = id.isNull() ? KaDbActiveViewport::openActivePaperViewport(pDb, mode) : id.safeOpenObject(mode);
  KaDbViewportPtr pViewport = KaDbViewport::cast(pObject.get());
  if (pViewport.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the active viewport of the layout"));
  return pViewport;
}

// The layout's viewport list; a layout that has none yet (made, not read) has those of its block.
std::vector<KaDbObjectId> viewportsOf(const KaDbLayout* pLayout)
{
  std::vector<KaDbObjectId> ids = pLayout->getViewportArray();
  if (!ids.empty())
    return ids;
  // A block that does not open gives an empty list, not an exception, and setCvport then ends in
  // its invalid-index error.
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pLayout->getBlockTableRecordId().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return ids;
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    if (KaDbViewport::cast(it->entity().get()))
      ids.push_back(it->objectId());
  return ids;
}

// Makes the viewport with number n active. In model space n counts the sorted "*Active" records
// from 2; on a sheet it is compared with the number the viewports carry themselves.
void setCvport(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const KaInt16 n = pValue->getInt16();
  KaDbLayoutPtr pLayout = openCurrentLayout(pDb, KaDb::kForRead);
  if (pLayout->getBlockTableRecordId() == pDb->getModelSpaceId())
  {
    // Tested first because n - 2 is cast to an unsigned type below. With three records 2 to 4 are
    // accepted: 3 picks records[1], while 5 gives index 3 and is refused.
    if (n < 2)
      throw KaError(eInvalidInput, KaString(L"CVPORT"));
    const std::vector<KaDbObjectId> records = activeRecords(pDb);
    if (static_cast<std::size_t>(n - 2) >= records.size())
      throw KaError(eInvalidIndex, KaString(L"CVPORT"));
    // Opened for write once the number is known to be good, so a refused value leaves the table
    // alone.
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    pTable->SetActiveViewport(records[n - 2]);
    return;
  }
  for (const KaDbObjectId& id : viewportsOf(pLayout.get()))
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(id.openObject(KaDb::kForRead).get());
    if (!pViewport.isNull() && pViewport->number() == n)
    {
      // The search needs the layout for reading; it is upgraded when a match is found, because the
      // next line changes it.
      pLayout->upgradeOpen();
      pLayout->setActiveViewportId(id);
      return;
    }
  }
  throw KaError(eInvalidIndex, KaString(L"CVPORT"));
}

void setCtab(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Text is taken as a layout name, a handle or id as the layout object itself, resolved against
  // pDb. Other value types are refused.
  switch (KaDxfCode::_getType(pValue->restype()))
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
    kadbSetCurrentLayout(pDb, pValue->getString());
    return;
  case KaDxfCode::kHandle:
  case KaDxfCode::kObjectId:
  case KaDxfCode::kSoftPointerId:
  case KaDxfCode::kHardPointerId:
  case KaDxfCode::kSoftOwnershipId:
  case KaDxfCode::kHardOwnershipId:
    kadbSetCurrentLayout(pDb, pValue->getObjectId(pDb));
    return;
  default:
    throw KaError(eInvalidInput, KaString(L"CTAB"));
  }
}

// ---- Visual styles ----

enum Property
{
  // These ids go unchanged to trait() and setTrait(), so they must match the visual style's own
  // numbering and cannot be renumbered here. The gaps are ids this code does not use.
  kLightingModel = 0,
  kLightingQuality = 1,
  kFaceColorMode = 2,
  kFaceModifiers = 3,
  kOpacityLevel = 4,
  kSpecularAmount = 5,
  kMonoColor = 6,
  kEdgeModel = 7,
  kEdgeStyles = 8,
  kIntersectionColor = 9,
  kObscuredColor = 10,
  kObscuredLinetype = 11,
  kIntersectionLinetype = 12,
  kCreaseAngle = 13,
  kEdgeModifiers = 14,
  kEdgeColor = 15,
  kOverhangAmount = 18,
  kJitterAmount = 19,
  kSilhouetteWidth = 21,
  kHaloGap = 22,
  kDisplaySettings = 25,
  kShadowType = 27
};

int intOf(const KaDbVisualStyle* p, int id)
{
  return p->trait(id).asInt();
}

bool bitOf(const KaDbVisualStyle* p, int id, int bit)
{
  return (intOf(p, id) & bit) != 0;
}

// Rounds to the nearest whole number with halves going up: 2.5 gives 3, and -2.5 has floor -3 and
// remainder 0.5, so it gives -2.
int rounded(double x)
{
  const double f = std::floor(x);
  return static_cast<int>(f) + (x - f >= 0.5 ? 1 : 0);
}

// Reads the flags, changes the given bit and writes them back, so the other flags kept in the same
// trait survive.
void setBit(KaDbVisualStyle* p, int id, int bit, bool on)
{
  const int value = intOf(p, id);
  p->setTrait(id, static_cast<KaInt32>(on ? (value | bit) : (value & ~bit)));
}

// The sign of v on a bit, its magnitude on an amount.
template <class Amount>
void signRule(KaDbVisualStyle* p, int flagsId, int bit, int amountId, int v, Amount amount)
{
  // VSFACEHIGHLIGHT -40 clears bit 0x02 and stores 40; readVisual sees the clear bit and answers
  // -40 again. Zero clears the bit as well. The amount function decides the stored type and scale.
  setBit(p, flagsId, bit, v > 0);
  p->setTrait(amountId, amount(v > 0 ? v : -v));
}

// Gives the text form of a trait colour. No colour becomes BYENTITY, which colorFromText reads
// back; a method outside the listed ones gives an empty text.
KaString colorText(const KaCmEntityColor& color)
{
  switch (color.colorMethod())
  {
  case KaCmEntityColor::kNone:
    return KaString(L"BYENTITY");
  case KaCmEntityColor::kByLayer:
  case KaCmEntityColor::kByBlock:
  case KaCmEntityColor::kByColor:
  case KaCmEntityColor::kByACI:
  case KaCmEntityColor::kForeground:
  {
    KaCmColor c;
    c.setColor(color.color());
    return KaDbUnitsFormatter::formatColor(c);
  }
  default:
    return KaString();
  }
}

// Turns the text of a colour variable into a colour, or throws naming the variable. Quotes and
// case are evened out for the keyword tests alone; unformatColor gets the text as it came.
KaCmColor colorFromText(const KaString& text, const wchar_t* name)
{
  KaString t = text;
  while (t.getLength() > 0 && t[0] == L'"')
    t = t.mid(1, t.getLength() - 1);
  while (t.getLength() > 0 && t[t.getLength() - 1] == L'"')
    t = t.left(t.getLength() - 1);
  t.makeUpper();
  // The numbers 257 and 256 are accepted beside the words for by entity and by layer.
  if (t == KaString(L"BYENTITY") || t == KaString(L"257"))
    return KaCmColor(KaCmEntityColor::kNone);
  if (t == KaString(L"BYLAYER") || t == KaString(L"256"))
    return KaCmColor(KaCmEntityColor::kByLayer);
  KaCmColor color;
  try
  {
    // A parse error is turned into an invalid-value error so that the caller learns which variable
    // refused the text.
    color = KaDbUnitsFormatter::unformatColor(text);
  }
  catch (const KaError&)
  {
    throw KaError_InvalidSysvarValue(KaString(name));
  }
  // By layer is accepted through the keywords above; a parsed colour that turns out to be by layer
  // is refused.
  if (color.isByLayer())
    throw KaError_InvalidSysvarValue(KaString(name));
  return color;
}

// Keeps face display in step with the obscured edges. With showFaces, a lighting model of 0 is
// raised to 1 and a face colour mode of 0 to 2, while other values stay. Without it the same steps
// are taken back, provided the obscured-edge bit 0x04 is set.
void adjustFacesForObscuredEdges(KaDbVisualStyle* p, bool showFaces)
{
  if (showFaces)
  {
    if (intOf(p, kLightingModel) == 0)
      p->setTrait(kLightingModel, KaInt32(1));
    if (intOf(p, kFaceColorMode) == 0)
      p->setTrait(kFaceColorMode, KaInt32(2));
    return;
  }
  if (!bitOf(p, kEdgeStyles, 0x04))
    return;
  // Model 1 returns to 0 on condition that the edge model is not 0, so that something is still
  // drawn; colour mode 2 becomes 1, not 0.
  if (intOf(p, kLightingModel) == 1 && intOf(p, kEdgeModel) != 0)
    p->setTrait(kLightingModel, KaInt32(0));
  if (intOf(p, kFaceColorMode) == 2)
    p->setTrait(kFaceColorMode, KaInt32(1));
}

bool isColorVariable(const wchar_t* name)
{
  return is(name, L"VSEDGECOLOR") || is(name, L"VSINTERSECTIONCOLOR") || is(name, L"VSMONOCOLOR") ||
         is(name, L"VSOBSCUREDCOLOR") || is(name, L"VSOCCLUDEDCOLOR");
}

// The three aliases answer as their first name.
const wchar_t* canonical(const wchar_t* name)
{
  // The result points to a literal or to the argument, so there is nothing to free. The branches
  // and the range table are keyed by these names, while errors carry the name the caller used.
  if (is(name, L"VSEDGEOVERHANG"))
    return L"VSEDGELEX";
  if (is(name, L"VSOCCLUDEDCOLOR"))
    return L"VSOBSCUREDCOLOR";
  if (is(name, L"VSOCCLUDEDEDGES"))
    return L"VSOBSCUREDEDGES";
  if (is(name, L"VSOCCLUDEDLTYPE"))
    return L"VSOBSCUREDLTYPE";
  return name;
}

// Reads one whole-number VS* variable from the style's traits; getVisual deals with the colours
// itself. applyVisual holds the reverse mapping, so a change to one needs the matching change in
// the other.
int readVisual(const KaDbVisualStyle* p, const wchar_t* name)
{
  const wchar_t* n = canonical(name);
  if (is(n, L"VSBACKGROUNDS"))
    return bitOf(p, kDisplaySettings, 0x01);
  // A signed variable: the bit gives the sign, so an amount of 2 with the bit clear reads -2.
  if (is(n, L"VSEDGEJITTER"))
    return bitOf(p, kEdgeModifiers, 0x02) ? intOf(p, kJitterAmount) : -intOf(p, kJitterAmount);
  if (is(n, L"VSEDGELEX"))
    return bitOf(p, kEdgeModifiers, 0x01) ? intOf(p, kOverhangAmount) : -intOf(p, kOverhangAmount);
  if (is(n, L"VSEDGES"))
    return intOf(p, kEdgeModel);
  if (is(n, L"VSEDGESMOOTH"))
    return rounded(p->trait(kCreaseAngle).asDouble());
  if (is(n, L"VSFACECOLORMODE"))
  {
    // Stored 3, 4 and 5 read as 1, 2 and 3, and everything else as 0. applyVisual writes 0 as 1
    // and adds 2 to the other values.
    const int mode = intOf(p, kFaceColorMode);
    return mode >= 3 && mode <= 5 ? mode - 2 : 0;
  }
  if (is(n, L"VSFACEHIGHLIGHT"))
  {
    const int v = rounded(p->trait(kSpecularAmount).asDouble());
    return bitOf(p, kFaceModifiers, 0x02) ? v : -v;
  }
  if (is(n, L"VSFACEOPACITY"))
  {
    // Opacity is stored as a fraction. Rounding is needed because 100 * 0.29 comes out just under
    // 29 in floating point, and a plain cast would give 28.
    const int v = rounded(100.0 * p->trait(kOpacityLevel).asDouble());
    return bitOf(p, kFaceModifiers, 0x01) ? v : -v;
  }
  if (is(n, L"VSFACESTYLE"))
  {
    // Stored 2 and 3 read as 1 and 2; other models, 1 included, read 0.
    const int model = intOf(p, kLightingModel);
    return model == 2 ? 1 : model == 3 ? 2 : 0;
  }
  // Unlike the signed amounts, a gap whose bit is clear reads 0 and not a negative number.
  if (is(n, L"VSHALOGAP"))
    return bitOf(p, kEdgeModifiers, 0x10) ? intOf(p, kHaloGap) : 0;
  if (is(n, L"VSINTERSECTIONEDGES"))
    return bitOf(p, kEdgeStyles, 0x08);
  if (is(n, L"VSINTERSECTIONLTYPE"))
    return intOf(p, kIntersectionLinetype);
  if (is(n, L"VSISOONTOP"))
    return bitOf(p, kEdgeModifiers, 0x40);
  if (is(n, L"VSLIGHTINGQUALITY"))
  {
    const int q = intOf(p, kLightingQuality);
    return q == 2 ? 1 : q == 3 ? 2 : 0;
  }
  if (is(n, L"VSMATERIALMODE"))
  {
    // Bit 0x04 alone reads 1 and both bits read 2; 0x08 without 0x04 reads 0.
    const int bits = intOf(p, kDisplaySettings) & 0x0C;
    return bits == 0x04 ? 1 : bits == 0x0C ? 2 : 0;
  }
  if (is(n, L"VSOBSCUREDEDGES"))
    return bitOf(p, kEdgeStyles, 0x04);
  if (is(n, L"VSOBSCUREDLTYPE"))
    return intOf(p, kObscuredLinetype);
  // Stored types above 2 are reported as 2, the highest value applyVisual accepts.
  if (is(n, L"VSSHADOWS"))
    return std::min(intOf(p, kShadowType), 2);
  if (is(n, L"VSSILHEDGES"))
    return bitOf(p, kEdgeStyles, 0x02);
  if (is(n, L"VSSILHWIDTH"))
    return intOf(p, kSilhouetteWidth);
  throw KaError(eInvalidInput, KaString(name));
}

KaResBufPtr getVisual(const KaDbDatabase* pDb, const wchar_t* name)
{
  KaSmartPtr<KaDbVisualStyle> pStyle = KaDbCurrentSpaceVariables::currentVisualStyle(pDb);
  const wchar_t* n = canonical(name);
  if (isColorVariable(n))
  {
    // The edge colour counts while modifier bit 0x08 is set; without it the stored colour is
    // ignored and BYENTITY is reported.
    if (is(n, L"VSEDGECOLOR"))
      return KaResBuf::newRb(5005, bitOf(pStyle.get(), kEdgeModifiers, 0x08)
                                       ? colorText(pStyle->trait(kEdgeColor).asColor())
                                       : KaString(L"BYENTITY"));
    // kObscuredColor takes what is left: isColorVariable admits four canonical names, and the
    // other three have been tested by then.
    const int id = is(n, L"VSINTERSECTIONCOLOR") ? kIntersectionColor : is(n, L"VSMONOCOLOR") ? kMonoColor : kObscuredColor;
    return KaResBuf::newRb(5005, colorText(pStyle->trait(id).asColor()));
  }
  return shortRb(static_cast<KaInt16>(readVisual(pStyle.get(), name)));
}

void checkRange(const wchar_t* name, int v, int lo, int hi)
{
  if (v < lo || v > hi)
    throw KaError_InvalidSysvarValue(KaString(name), lo, hi);
}

// Checks the value before it calls visualStyleForEdit, because that call may already put a new
// style into the drawing and point the viewport at it.
void applyVisual(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue)
{
  const wchar_t* n = canonical(name);
  if (isColorVariable(n))
  {
    // Parsed before the style is fetched for editing, so that bad text does not leave an anonymous
    // copy behind.
    const KaCmColor color = colorFromText(pValue->getString(), name);
    KaSmartPtr<KaDbVisualStyle> p = KaDbCurrentSpaceVariables::visualStyleForEdit(pDb);
    if (is(n, L"VSEDGECOLOR"))
    {
      // The bit has to follow the colour, or VSEDGECOLOR would go on reading BYENTITY after a real
      // colour was set.
      setBit(p.get(), kEdgeModifiers, 0x08, !color.isNone());
      p->setTrait(kEdgeColor, &color);
    }
    else if (is(n, L"VSINTERSECTIONCOLOR"))
      p->setTrait(kIntersectionColor, &color);
    else if (is(n, L"VSMONOCOLOR"))
      p->setTrait(kMonoColor, &color);
    else
    {
      p->setTrait(kObscuredColor, &color);
      // A real colour for obscured edges brings the faces along; BYENTITY leaves them as they are.
      if (!color.isNone())
        adjustFacesForObscuredEdges(p.get(), true);
    }
    return;
  }
  const int v = pValue->getInt16();
  struct Range
  {
    const wchar_t* name;
    int lo, hi;
  };
  // Inclusive limits by canonical name. The table also decides which names are known: a variable
  // with a branch below but no row here would be refused with eInvalidInput.
  static const Range kRanges[] = {
      {L"VSBACKGROUNDS", 0, 1},   {L"VSEDGEJITTER", -3, 3},       {L"VSEDGELEX", -100, 100},
      {L"VSEDGES", 0, 2},         {L"VSEDGESMOOTH", 0, 180},      {L"VSFACECOLORMODE", 0, 3},
      {L"VSFACEHIGHLIGHT", -100, 100}, {L"VSFACEOPACITY", -100, 100}, {L"VSFACESTYLE", 0, 2},
      {L"VSHALOGAP", 0, 100},     {L"VSINTERSECTIONEDGES", 0, 1}, {L"VSINTERSECTIONLTYPE", 1, 11},
      {L"VSISOONTOP", 0, 1},      {L"VSLIGHTINGQUALITY", 0, 2},   {L"VSMATERIALMODE", 0, 2},
      {L"VSOBSCUREDEDGES", 0, 1}, {L"VSOBSCUREDLTYPE", 1, 11},    {L"VSSHADOWS", 0, 2},
      {L"VSSILHEDGES", 0, 1},     {L"VSSILHWIDTH", 1, 25}};
  const Range* pRange = std::find_if(std::begin(kRanges), std::end(kRanges), [&](const Range& r) { return is(n, r.name); });
  if (pRange == std::end(kRanges))
    throw KaError(eInvalidInput, KaString(name));
  checkRange(name, v, pRange->lo, pRange->hi);
  // Faces and edges cannot both be switched off: each checks the other on the style shown now.
  if (is(n, L"VSEDGES") && readVisual(KaDbCurrentSpaceVariables::currentVisualStyle(pDb).get(), L"VSFACESTYLE") == 0)
    throw KaError_InvalidSysvarValue(KaString(L"VSEDGES"));
  if (is(n, L"VSFACESTYLE") && readVisual(KaDbCurrentSpaceVariables::currentVisualStyle(pDb).get(), L"VSEDGES") == 0)
    throw KaError_InvalidSysvarValue(KaString(L"VSFACESTYLE"));
  // This may be a fresh copy, so p is not necessarily the style that the checks above looked at.
  KaSmartPtr<KaDbVisualStyle> pStyle = KaDbCurrentSpaceVariables::visualStyleForEdit(pDb);
  KaDbVisualStyle* p = pStyle.get();
  // Traits that are read with asInt() are written as KaInt32 and those read with asDouble() as
  // double; the two helpers keep these types apart.
  const auto asInt = [](int a) { return static_cast<KaInt32>(a); };
  const auto asReal = [](int a) { return static_cast<double>(a); };
  if (is(n, L"VSBACKGROUNDS"))
    setBit(p, kDisplaySettings, 0x01, v == 1);
  else if (is(n, L"VSEDGEJITTER"))
    signRule(p, kEdgeModifiers, 0x02, kJitterAmount, v, asInt);
  else if (is(n, L"VSEDGELEX"))
    signRule(p, kEdgeModifiers, 0x01, kOverhangAmount, v, asInt);
  else if (is(n, L"VSEDGES"))
    p->setTrait(kEdgeModel, asInt(v));
  else if (is(n, L"VSEDGESMOOTH"))
    p->setTrait(kCreaseAngle, asReal(v));
  else if (is(n, L"VSFACECOLORMODE"))
    p->setTrait(kFaceColorMode, asInt(v == 0 ? 1 : v + 2));
  else if (is(n, L"VSFACEHIGHLIGHT"))
    signRule(p, kFaceModifiers, 0x02, kSpecularAmount, v, asReal);
  else if (is(n, L"VSFACEOPACITY"))
    signRule(p, kFaceModifiers, 0x01, kOpacityLevel, v, [](int a) { return a / 100.0; });
  else if (is(n, L"VSFACESTYLE"))
    p->setTrait(kLightingModel, asInt(v == 0 ? 0 : v + 1));
  else if (is(n, L"VSHALOGAP"))
  {
    // 0 switches the gap off, and readVisual then answers 0 because of the clear bit.
    setBit(p, kEdgeModifiers, 0x10, v > 0);
    p->setTrait(kHaloGap, asInt(v));
  }
  else if (is(n, L"VSINTERSECTIONEDGES"))
    setBit(p, kEdgeStyles, 0x08, v == 1);
  else if (is(n, L"VSINTERSECTIONLTYPE"))
    p->setTrait(kIntersectionLinetype, asInt(v));
  else if (is(n, L"VSISOONTOP"))
    setBit(p, kEdgeModifiers, 0x40, v == 1);
  else if (is(n, L"VSLIGHTINGQUALITY"))
    p->setTrait(kLightingQuality, asInt(v + 1));
  else if (is(n, L"VSMATERIALMODE"))
  {
    // Both bits are cleared first so that going from 2 to 1 drops 0x08: 1 gives 0x04 and 2 gives
    // 0x0C. The remaining display settings are kept.
    int bits = intOf(p, kDisplaySettings) & ~0x0C;
    bits |= (v == 1 || v == 2 ? 0x04 : 0) | (v == 2 ? 0x08 : 0);
    p->setTrait(kDisplaySettings, asInt(bits));
  }
  else if (is(n, L"VSOBSCUREDEDGES"))
  {
    // The bit is written first because the adjustment reads it: for v = 1 it returns at once
    // unless 0x04 is already set.
    setBit(p, kEdgeStyles, 0x04, v == 1);
    adjustFacesForObscuredEdges(p, v == 0);
  }
  else if (is(n, L"VSOBSCUREDLTYPE"))
  {
    // Linetype 1 takes the adjustment without faces, which acts just while obscured edges are on;
    // the other linetypes take the one with faces.
    p->setTrait(kObscuredLinetype, asInt(v));
    adjustFacesForObscuredEdges(p, v != 1);
  }
  else if (is(n, L"VSSHADOWS"))
    p->setTrait(kShadowType, asInt(v));
  else if (is(n, L"VSSILHEDGES"))
    setBit(p, kEdgeStyles, 0x02, v == 1);
  else if (is(n, L"VSSILHWIDTH"))
    p->setTrait(kSilhouetteWidth, asInt(v));
}

// The returned pointer is the static extension instance, whose reference has already been given
// back, so callers must not release it.
const KaDbAbstractViewportData* viewportData(const KaDbObject* pObject)
{
  KaRxObject* pX = pObject->queryX(KaDbAbstractViewportData::desc());
  auto* p = dynamic_cast<const KaDbAbstractViewportData*>(pX);
  if (pX)
    pX->release(); // a static instance
  if (!p)
    throw KaError(eNotThatKindOfClass);
  return p;
}

// ---- The answers ----

KaResBufPtr getVariableImpl(const KaDbDatabase* pDb, const wchar_t* name)
{
  if (is(name, L"CTAB"))
  {
    // CTAB is answered as the object id of the layout, not as its name; setCtab accepts both.
    KaResBufPtr pValue = KaResBuf::newRb(330);
    pValue->setObjectId(kadbCurrentLayoutId(writable(pDb)));
    return pValue;
  }
  if (is(name, L"CVPORT"))
    return shortRb(KaDbCurrentSpaceVariables::cvport(pDb));
  if (is(name, L"ANNOALLVISIBLE"))
    return shortRb(openCurrentLayout(pDb, KaDb::kForRead)->annoAllVisible() ? 1 : 0);
  if (is(name, L"CANNOSCALEVALUE"))
  {
    // Stays 1.0 when the drawing has no annotation scale to ask.
    double value = 1.0;
    KaSmartPtr<KaDbAnnotationScale> pScale = KaDbAnnotationScale::cast(pDb->getCANNOSCALE().get());
    if (!pScale.isNull())
      pScale->getScale(value);
    return KaResBuf::newRb(5001, value);
  }
  if (is(name, L"DIMANNO"))
  {
    // Without the annotative extension on dimension styles there is nothing to ask, and the answer
    // is 0.
    KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(KaDbDimStyleTableRecord::desc());
    if (!pX)
      return shortRb(0);
    KaDbObjectPtr pStyle = KaDbObjectId(pDb->getDIMSTYLE()).openObject(KaDb::kForRead);
    return shortRb(pX->annotative(pStyle.get()) ? 1 : 0);
  }
  // A prefix match: an unknown VS name still fetches the current style and then ends in the
  // eInvalidInput of readVisual.
  if (std::wcsncmp(name, L"VS", 2) == 0)
    return getVisual(pDb, name);
  throw KaError(eInvalidInput, KaString(name));
}
} // namespace

// The counterpart of setCvport: in model space the second record in handle order answers 3.
KaInt16 KaDbCurrentSpaceVariables::cvport(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (pDb->getTILEMODE())
  {
    const std::vector<KaDbObjectId> records = activeRecords(pDb);
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
    // activeRecords has already thrown if the table does not cast, so pTable is used without a
    // test of its own.
    const auto at = std::find(records.begin(), records.end(), pTable->getActiveViewportId());
    if (at != records.end())
      return static_cast<KaInt16>(2 + (at - records.begin()));
  }
  // Reached in paper space, and also when the table's active record is not among the "*Active"
  // ones.
  return openLayoutViewport(pDb, KaDb::kForRead)->number();
}

namespace
{
// The visual style dictionary with the built-in styles, made when the drawing lacks it.
KaDbDictionaryPtr visualStyles(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  KaDbObjectId id = pDb->getVisualStyleDictionaryId(false);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(id.openObject(KaDb::kForRead).get());
  // "2dWireframe" serves as the sign that the built-in styles are there, so a dictionary without
  // it is completed too.
  if (pDict.isNull() || pDict->getAt(KaString(L"2dWireframe")).isNull())
  {
    // Let go before the styles are added, so that this read access does not stand in the way of
    // writing to the same dictionary. The id is then fetched again because the dictionary may be
    // new.
    pDict.release();
    kadbVerifyDefVisualStyles(pDb);
    id = pDb->getVisualStyleDictionaryId(false);
  }
  // The result can still be null, and both callers test for it.
  return KaDbDictionary::cast(id.openObject(mode).get());
}
} // namespace

// Gives the style the active viewport shows, open for reading. An id that opens nothing falls back
// to "2dWireframe", and this can add the built-in styles to the drawing although pDb is const. An
// object that opens but is no visual style throws instead of falling back.
KaSmartPtr<KaDbVisualStyle> KaDbCurrentSpaceVariables::currentVisualStyle(const KaDbDatabase* pDb)
{
  KaDbObjectPtr pViewport = KaDbActiveViewport::openActiveViewport(pDb);
  const KaDbObjectId id = viewportData(pViewport.get())->visualStyle(pViewport.get());
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  if (!pObject.isNull())
  {
    KaSmartPtr<KaDbVisualStyle> pStyle = KaDbVisualStyle::cast(pObject.get());
    if (pStyle.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the visual style of the active viewport"));
    return pStyle;
  }
  KaDbDictionaryPtr pDict = visualStyles(writable(pDb), KaDb::kForRead);
  KaSmartPtr<KaDbVisualStyle> pStyle;
  if (!pDict.isNull())
    pStyle = KaDbVisualStyle::cast(pDict->getAt(KaString(L"2dWireframe"), KaDb::kForRead).get());
  if (pStyle.isNull())
    throw KaError(eNullObjectPointer, KaString(L"the visual style \"2dWireframe\""));
  return pStyle;
}

// Copies on the first change: an anonymous style is edited in place, another one is copied, the
// copy goes into the dictionary and the active viewport is pointed at it. Other viewports that use
// the named style keep it unchanged.
KaSmartPtr<KaDbVisualStyle> KaDbCurrentSpaceVariables::visualStyleForEdit(KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbVisualStyle> pStyle = currentVisualStyle(pDb);
  if (isAnonimousVisualStyle(pStyle.get()))
  {
    pStyle->upgradeOpen();
    return pStyle;
  }
  KaDbObjectPtr pViewport = KaDbActiveViewport::openActiveViewport(pDb);
  const KaDbAbstractViewportData* pData = viewportData(pViewport.get());
  KaSmartPtr<KaDbVisualStyle> pCopy = KaDbVisualStyle::createObject();
  pCopy->copyFrom(pStyle.get());
  // Read before pStyle is released, for the adjustments at the end.
  const bool wasWireframe2d = pStyle->type() == 4;
  pStyle.release();
  KaDbDictionaryPtr pDict = visualStyles(pDb, KaDb::kForWrite);
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the visual style dictionary"));
  pViewport->upgradeOpen();
  // The star is the mark that isAnonimousVisualStyle looks for, so that the next change edits this
  // copy instead of making another. The dictionary entry also gives the copy the id that the
  // viewport needs.
  const KaDbObjectId copyId = pDict->setAt(KaString(L"*"), pCopy.get());
  pData->setVisualStyle(pViewport.get(), copyId);
  pCopy->setDescription(KaString(L"*"));
  pCopy->setType(10);
  if (wasWireframe2d)
  {
    // Lighting model 2 makes VSFACESTYLE read 1. Flag 0x08 makes the edge colour count, which is
    // why a colour of none is replaced by the foreground colour.
    pCopy->setTrait(kLightingModel, KaInt32(2));
    pCopy->setTraitFlag(kEdgeModifiers, 0x08, true);
    if (pCopy->trait(kEdgeColor).asColor().isNone())
    {
      const KaCmColor foreground(KaCmEntityColor::kForeground);
      pCopy->setTrait(kEdgeColor, &foreground);
    }
    pCopy->setTrait(kSilhouetteWidth, KaInt32(5));
  }
  return pCopy;
}

// A null style and an empty name both count as not anonymous.
bool KaDbCurrentSpaceVariables::isAnonimousVisualStyle(const KaDbVisualStyle* pStyle)
{
  if (!pStyle)
    return false;
  KaString name;
  pStyle->name(name);
  return name.getLength() > 0 && name[0] == L'*';
}

// Looks for a user of the style and stops at the first: records of the viewport and view tables,
// then the viewports of the layouts and their shade plot setting. Objects that do not open or are
// of another class are passed over.
bool KaDbCurrentSpaceVariables::doesVisualStyleHaveReferences(const KaDbDatabase* pDb, const KaDbObjectId& styleId)
{
  // Records of both tables are reached through KaDbAbstractViewTableRecord, so one loop serves the
  // two.
  for (const KaDbObjectId& tableId : {pDb->getViewportTableId(), pDb->getViewTableId()})
  {
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      continue;
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    {
      KaSmartPtr<KaDbAbstractViewTableRecord> pRecord = KaDbAbstractViewTableRecord::cast(it->getRecord().get());
      if (!pRecord.isNull() && pRecord->visualStyle() == styleId)
        return true;
    }
  }
  KaDbDictionaryPtr pLayouts =
      KaDbDictionary::cast(writable(pDb)->getLayoutDictionaryId(false).openObject(KaDb::kForRead).get());
  if (pLayouts.isNull())
    return false;
  for (KaDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
  {
    KaDbLayoutPtr pLayout = KaDbLayout::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pLayout.isNull())
      continue;
    for (const KaDbObjectId& id : pLayout->getViewportArray())
    {
      KaDbViewportPtr pViewport = KaDbViewport::cast(id.openObject(KaDb::kForRead).get());
      if (!pViewport.isNull() && pViewport->visualStyle() == styleId)
        return true;
    }
    // A layout can name the style for plotting while none of its viewports shows it.
    if (pLayout->shadePlotId() == styleId)
      return true;
  }
  return false;
}

KaResBufPtr KaDbCurrentSpaceVariables::getVariable(const KaDbDatabase* pDb, const wchar_t* name)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return getVariableImpl(pDb, name);
}

// CANNOSCALEVALUE and DIMANNO, which getVariable answers, cannot be written and end in
// eNotApplicable. Database and value are tested here once, and the setters use both without a
// test.
void KaDbCurrentSpaceVariables::applyVariable(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (!pValue)
    throw KaError(eInvalidInput, KaString(name));
  if (is(name, L"CTAB"))
    setCtab(pDb, pValue);
  else if (is(name, L"CVPORT"))
    setCvport(pDb, pValue);
  else if (is(name, L"ANNOALLVISIBLE"))
    openCurrentLayout(pDb, KaDb::kForWrite)->setAnnoAllVisible(pValue->getInt16() != 0);
  else if (std::wcsncmp(name, L"VS", 2) == 0)
    applyVisual(pDb, name, pValue);
  else
    throw KaError(eNotApplicable, KaString(name));
}

// cvport is registered beside get because it gives the plain number without a result buffer. The
// reference check goes to the visual styles separately, so uninstall() has two registrations to
// undo.
void KaDbCurrentSpaceVariables::install()
{
  KaDbQuasiVariables::SpaceSource source;
  source.get = &getVariable;
  source.apply = &applyVariable;
  source.cvport = &cvport;
  KaDbQuasiVariables::setSpaceSource(source);
  KaDbVisualStyleImpl::setReferenceCheck(&doesVisualStyleHaveReferences);
}

// Replaces the source with a default-made one and takes the reference check away, the reverse of
// both steps in install().
void KaDbCurrentSpaceVariables::uninstall()
{
  KaDbQuasiVariables::setSpaceSource(KaDbQuasiVariables::SpaceSource());
  KaDbVisualStyleImpl::setReferenceCheck(nullptr);
}
