/*
 * Holds the plot settings of a page setup or layout, and reads, writes and copies them. One table
 * of steps, kSteps, describes the DWG and DXF forms; generic routines walk it, and small hooks
 * handle the flags, the plot view and the shade-plot values, whose form depends on the version or
 * the filer. After a successful read the device and style sheet names are matched with the file
 * dependencies, which also follow close, erase and hand-over. For versions that cannot hold the
 * shade-plot values, decomposeObject puts them in a round-trip record and composeForLoad takes
 * them back. The public getters and setters check the open mode, then work directly on the
 * implementation object.
 */
#include "KaDbPlotSettings.h"
#include "KaCopyFilerBase.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <cmath>
#include <cwctype>

namespace
{
// The same bit as 1 << 10, which setModelType sets through setFlagOf; the two must stay in step.
constexpr KaInt16 kModelTypeBit = 1024;
// Key of the record in the extension dictionary that decomposeObject writes and composeForLoad
// reads and removes. A drawing saved under one key is restored only if the reader looks for the
// same one.
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kTransparencyApp = L"PLOTTRANSPARENCY";

// The filer kinds that carry the preferred media. kFileFiler is not among them, so the value
// survives undo, paging and cloning but never enters a DWG file, where an extra string would shift
// every value after it.
constexpr KaDbFilingGate kNotFileFiler =
    kaFilers({KaDb::kCopyFiler, KaDb::kUndoFiler, KaDb::kBagFiler, KaDb::kIdXlateFiler, KaDb::kPageFiler,
              KaDb::kDeepCloneFiler, KaDb::kIdFiler, KaDb::kPurgeFiler, KaDb::kWblockCloneFiler});

KaDbPlotSettingsImpl* implOf(const KaDbPlotSettings* p)
{
  return KaDbPlotSettingsImpl::getImpl(p);
}

struct PlotSettingsSteps
{
  // The model-type bit is filed from what the object is, not from what it holds; copies in memory (undo,
  // clones) keep the flags as held, so that DXF writes them back as read.
  static KaResult dwgInFlags(KaDbPlotSettings* p, KaDbDwgFiler* pFiler)
  {
    implOf(p)->m_flags = pFiler->rdInt16();
    return eOk;
  }
  // Only a file gets the corrected bit. With flags 688 held, a model layout files 1712 (688 +
  // 1024), while an object that is not one files 688 even if the bit was set in memory. The held
  // value itself is not changed.
  static void dwgOutFlags(const KaDbPlotSettings* p, KaDbDwgFiler* pFiler)
  {
    const KaDbPlotSettingsImpl* pImpl = implOf(p);
    KaInt16 flags = pImpl->m_flags;
    if (pFiler->filerType() == KaDb::kFileFiler)
      flags = pImpl->isModelLayout() ? KaInt16(flags | kModelTypeBit) : KaInt16(flags & ~kModelTypeBit);
    pFiler->wrInt16(flags);
  }
  // Before 2004 the view goes by name.
  static KaResult dwgInView(KaDbPlotSettings* p, KaDbDwgFiler* pFiler)
  {
    // The version chooses the form: below 24 a string is read and looked up in the view table at
    // once, from 24 on a hard pointer is read. dwgOutView must branch at the same number, or the
    // values after the view would be read out of place.
    KaDbPlotSettingsImpl* pImpl = implOf(p);
    KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
    if (pFiler->dwgVersion(&maint) < 24)
      pImpl->setPlotViewName(pFiler->database(), pFiler->rdString());
    else
      pImpl->m_plotViewId = pFiler->rdHardPointerId();
    return eOk;
  }
  static void dwgOutView(const KaDbPlotSettings* p, KaDbDwgFiler* pFiler)
  {
    const KaDbPlotSettingsImpl* pImpl = implOf(p);
    KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
    if (pFiler->dwgVersion(&maint) < 24)
      pFiler->wrString(pImpl->plotViewName());
    else
      pFiler->wrHardPointerId(pImpl->m_plotViewId);
  }
  // Files before 2004 hold no shade-plot values: a read gives the defaults.
  static KaResult dwgInShadeDefaults(KaDbPlotSettings* p, KaDbDwgFiler*)
  {
    resetShade(p);
    return eOk;
  }
  static KaResult dxfInShadeDefaults(KaDbPlotSettings* p, KaDbDxfFiler*)
  {
    resetShade(p);
    return eOk;
  }
  // These three values also stand as the defaults in kSteps and as the "nothing to keep" test in
  // decomposeObject. Change them in all three places together, or a round trip through an old
  // version would restore the wrong defaults.
  static void resetShade(KaDbPlotSettings* p)
  {
    KaDbPlotSettingsImpl* pImpl = implOf(p);
    pImpl->m_shadePlot = 0;
    pImpl->m_shadeResLevel = 2;
    pImpl->m_shadeDpi = 300;
  }
  static void dxfOutView(const KaDbPlotSettings* p, KaDbDxfFiler* pFiler)
  {
    pFiler->wrString(6, implOf(p)->plotViewName());
  }
  // A null id writes no group at all, so a reader finds 333 only when there is an object to refer
  // to. dxfReadData takes the group back in.
  static void dxfOutShadeId(const KaDbPlotSettings* p, KaDbDxfFiler* pFiler)
  {
    if (!implOf(p)->m_shadePlotId.isNull())
      pFiler->wrObjectId(333, implOf(p)->m_shadePlotId);
  }
};

using I = KaDbPlotSettingsImpl;
using S = PlotSettingsSteps;
// Marks a field as absent from the DWG form. Most values therefore stand twice in kSteps, once
// with a DWG operation and group 0, once with a DXF group and this mark; a new value needs both
// entries to be kept in both forms.
constexpr auto kDwg = KaDbDwgOp::kNone;
} // namespace

// The specialization has to come before the include of KaDbDescribedFiling.h and before the first
// use of the generic routines, since C++ requires an explicit specialization to be declared before
// a use that would instantiate the template.
template <>
struct KaDbClassDescription<KaDbPlotSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbPlotSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  // Points the generic DXF reader at the state kept in the object, the same m_dxfRead whose
  // section dxfReadData tests.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  // The DWG entries stand in file order: moving, adding or dropping one changes the format. The
  // gates split the versions without overlap: up to 23 the shade values are reset by a hook, from
  // 24 they are read, and the shade plot object follows from 26. The default flags 688 are 512 +
  // 128 + 32 + 16, so bits 9, 7, 5 and 4 start on: viewports first, line weights, plot styles and
  // the standard scale.
  static constexpr auto kSteps = std::tuple(
      // DWG form (no DXF groups)
      kaField<&I::m_preferredMedia, 0, KaDbDwgOp::kString>("preferred media", L"", kNotFileFiler),
      kaField<&I::m_name, 0, KaDbDwgOp::kString>("page setup name"),
      kaField<&I::m_deviceName, 0, KaDbDwgOp::kString>("device", L"none_device"),
      kaCustom<KaDbPlotSettings>("flags", &S::dwgInFlags, &S::dwgOutFlags, nullptr, nullptr),
      kaField<&I::m_leftMargin, 0, KaDbDwgOp::kDouble>("left margin"),
      kaField<&I::m_bottomMargin, 0, KaDbDwgOp::kDouble>("bottom margin"),
      kaField<&I::m_rightMargin, 0, KaDbDwgOp::kDouble>("right margin"),
      kaField<&I::m_topMargin, 0, KaDbDwgOp::kDouble>("top margin"),
      kaField<&I::m_paperWidth, 0, KaDbDwgOp::kDouble>("paper width"),
      kaField<&I::m_paperHeight, 0, KaDbDwgOp::kDouble>("paper height"),
      kaField<&I::m_mediaName, 0, KaDbDwgOp::kString>("media"),
      kaField<&I::m_originX, 0, KaDbDwgOp::kDouble>("origin x"),
      kaField<&I::m_originY, 0, KaDbDwgOp::kDouble>("origin y"),
      kaField<&I::m_paperUnits, 0, KaDbDwgOp::kInt16>("paper units"),
      kaField<&I::m_rotation, 0, KaDbDwgOp::kInt16>("rotation"),
      kaField<&I::m_plotType, 0, KaDbDwgOp::kInt16>("plot type", KaInt16(5)),
      kaField<&I::m_windowMinX, 0, KaDbDwgOp::kDouble>("window min x"),
      kaField<&I::m_windowMinY, 0, KaDbDwgOp::kDouble>("window min y"),
      kaField<&I::m_windowMaxX, 0, KaDbDwgOp::kDouble>("window max x"),
      kaField<&I::m_windowMaxY, 0, KaDbDwgOp::kDouble>("window max y"),
      kaCustom<KaDbPlotSettings>("plot view", &S::dwgInView, &S::dwgOutView, nullptr, nullptr),
      kaField<&I::m_customNumerator, 0, KaDbDwgOp::kDouble>("custom numerator", 1.0),
      kaField<&I::m_customDenominator, 0, KaDbDwgOp::kDouble>("custom denominator", 1.0),
      kaField<&I::m_styleSheet, 0, KaDbDwgOp::kString>("style sheet"),
      kaField<&I::m_stdScaleType, 0, KaDbDwgOp::kInt16>("standard scale type", KaInt16(16)),
      kaField<&I::m_stdScale, 0, KaDbDwgOp::kDouble>("standard scale", 1.0),
      kaField<&I::m_imageOriginX, 0, KaDbDwgOp::kDouble>("image origin x"),
      kaField<&I::m_imageOriginY, 0, KaDbDwgOp::kDouble>("image origin y"),
      kaCustom<KaDbPlotSettings>("shade defaults", &S::dwgInShadeDefaults, nullptr, nullptr, nullptr, {0, 23}),
      kaField<&I::m_shadePlot, 0, KaDbDwgOp::kInt16>("shade plot", KaInt16(0), {24}),
      kaField<&I::m_shadeResLevel, 0, KaDbDwgOp::kInt16>("shade resolution", KaInt16(2), {24}),
      kaField<&I::m_shadeDpi, 0, KaDbDwgOp::kInt16>("shade dpi", KaInt16(300), {24}),
      kaField<&I::m_shadePlotId, 0, KaDbDwgOp::kSoftPointerId>("shade plot object", nullptr, {26}),
      // DXF form
      kaMarker(L"AcDbPlotSettings"),
      kaCustom<KaDbPlotSettings>("shade defaults", nullptr, nullptr, &S::dxfInShadeDefaults, nullptr),
      kaField<&I::m_name, 1, kDwg>("page setup name"),
      kaField<&I::m_deviceName, 2, kDwg>("device", L"none_device"),
      kaField<&I::m_mediaName, 4, kDwg>("media"),
      kaCustom<KaDbPlotSettings>("plot view", nullptr, nullptr, nullptr, &S::dxfOutView),
      kaField<&I::m_leftMargin, 40, kDwg>("left margin"),
      kaField<&I::m_bottomMargin, 41, kDwg>("bottom margin"),
      kaField<&I::m_rightMargin, 42, kDwg>("right margin"),
      kaField<&I::m_topMargin, 43, kDwg>("top margin"),
      kaField<&I::m_paperWidth, 44, kDwg>("paper width"),
      kaField<&I::m_paperHeight, 45, kDwg>("paper height"),
      kaField<&I::m_originX, 46, kDwg>("origin x"),
      kaField<&I::m_originY, 47, kDwg>("origin y"),
      kaField<&I::m_windowMinX, 48, kDwg>("window min x"),
      kaField<&I::m_windowMinY, 49, kDwg>("window min y"),
      kaField<&I::m_windowMaxX, 140, kDwg>("window max x"),
      kaField<&I::m_windowMaxY, 141, kDwg>("window max y"),
      kaField<&I::m_customNumerator, 142, kDwg>("custom numerator", 1.0),
      kaField<&I::m_customDenominator, 143, kDwg>("custom denominator", 1.0),
      kaField<&I::m_flags, 70, kDwg>("flags", KaInt16(688)),
      kaField<&I::m_paperUnits, 72, kDwg>("paper units"),
      kaField<&I::m_rotation, 73, kDwg>("rotation"),
      kaField<&I::m_plotType, 74, kDwg>("plot type", KaInt16(5)),
      kaField<&I::m_styleSheet, 7, kDwg>("style sheet"),
      kaField<&I::m_stdScaleType, 75, kDwg>("standard scale type", KaInt16(16)),
      kaField<&I::m_shadePlot, 76, kDwg>("shade plot", KaInt16(0), {24}),
      kaField<&I::m_shadeResLevel, 77, kDwg>("shade resolution", KaInt16(2), {24}),
      kaField<&I::m_shadeDpi, 78, kDwg>("shade dpi", KaInt16(300), {24}),
      kaField<&I::m_stdScale, 147, kDwg>("standard scale", 1.0),
      kaField<&I::m_imageOriginX, 148, kDwg>("image origin x"),
      kaField<&I::m_imageOriginY, 149, kDwg>("image origin y"),
      kaCustom<KaDbPlotSettings>("shade plot object", nullptr, nullptr, nullptr, &S::dxfOutShadeId, {26}));
  // Checks the table when compiling, so an entry that breaks the description's rules stops the
  // build instead of spoiling a drawing.
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbPlotSettings, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbPlotSettings), kKaRxObjAttach););

KaDbPlotSettingsImpl* KaDbPlotSettingsImpl::getImpl(const KaDbPlotSettings* pSettings)
{
  return static_cast<KaDbPlotSettingsImpl*>(KaDbObjectImpl::getImpl(pSettings));
}

// Takes groups 6 and 333 before the generic reader sees them, since kSteps has only write hooks
// for these two. The section test limits this to section 0; in a later section the same numbers go
// to the generic reader like any other group.
int KaDbPlotSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // The view and the shade plot object are references that are not plain fields.
  if (m_dxfRead.section == 0 && (groupCode == 6 || groupCode == 333))
  {
    auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
    if (groupCode == 6)
      setPlotViewName(pDxf->database(), pDxf->rdString());
    else
      m_shadePlotId = pDxf->rdObjectId();
    return 0;
  }
  return kadbDescribedDxfReadData<KaDbPlotSettings>(this, pFiler, groupCode, pData);
}

// Compares the last four characters without regard to case: "Plotter.PC3" passes, "none_device"
// does not. A name shorter than four characters is refused first, as the pointer to its end would
// otherwise start before the string.
bool KaDbPlotSettingsImpl::Pc3FileDependency::isPc3(const KaString& name)
{
  const int n = name.getLength();
  if (n < 4)
    return false;
  const wchar_t* pEnd = name.c_str() + n - 4;
  const wchar_t kPc3[] = L".pc3";
  for (int i = 0; i < 4; ++i)
    if (std::towlower(pEnd[i]) != kPc3[i])
      return false;
  return true;
}

// A device that is no .pc3 file, such as "none_device", is entered as an empty name, so that only
// real configuration files become dependencies of the drawing.
void KaDbPlotSettingsImpl::Pc3FileDependency::setFileName(const KaString& fileName, KaDbDatabase* pDb, bool updateManager)
{
  KaDb::FileDependency::setFileName(isPc3(fileName) ? fileName : KaString(), pDb, updateManager);
}

// Brings the dependencies in line with the names held, touching just the ones that differ. The
// device goes through the .pc3 test first, because the dependency holds an empty name for other
// devices; comparing the raw name would find a difference on every call. The style sheet is
// compared as it is.
void KaDbPlotSettingsImpl::updateFileDependencies(KaDbDatabase* pDb)
{
  const KaString device = Pc3FileDependency::isPc3(m_deviceName) ? m_deviceName : KaString();
  if (device != static_cast<const KaString&>(m_deviceDependency))
    m_deviceDependency.setFileName(device, pDb, true);
  if (m_styleSheet != static_cast<const KaString&>(m_styleDependency))
    m_styleDependency.setFileName(m_styleSheet, pDb, true);
}

bool KaDbPlotSettingsImpl::isModelLayout() const
{
  return (m_flags & kModelTypeBit) != 0;
}

// Opens the view even when it is erased, then checks the record's class by its DXF name, because
// the id may lead to a record of another table. A null id, an object that does not open or one
// that is no VIEW gives an empty name.
KaString KaDbPlotSettingsImpl::plotViewName() const
{
  if (m_plotViewId.isNull())
    return KaString();
  KaDbSymbolTableRecordPtr pView = KaDbSymbolTableRecord::cast(m_plotViewId.openObject(KaDb::kForRead, true).get());
  if (pView.isNull() || !pView->isA() || pView->isA()->dxfName() != L"VIEW")
    return KaString();
  return pView->getName();
}

// Clears the id first, so an empty name, a missing database or a view table that does not open
// leaves no view instead of the previous one. The look-up happens now: a view added to the table
// later is not found afterwards.
void KaDbPlotSettingsImpl::setPlotViewName(KaDbDatabase* pDb, const KaString& name)
{
  m_plotViewId = KaDbObjectId();
  if (!pDb || name.isEmpty())
    return;
  KaSmartPtr<KaDbSymbolTable> pViews = KaDbSymbolTable::cast(pDb->getViewTableId().openObject(KaDb::kForRead).get());
  if (!pViews.isNull())
    m_plotViewId = pViews->getAt(name);
}

// Prepares a save to an older version. R12 and before get nothing from here; later versions get a
// round-trip record for what their own form lacks. Answers false only when the base class does; a
// record that cannot be filled throws.
bool KaDbPlotSettingsImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (!KaDbObjectImpl::decomposeObject(pObject, saveType, version))
    return false;
  if (version <= KaDb::kDHL_R12)
    return true;
  // These limits mirror the gates in kSteps: the object id is filed from 26, so it needs the
  // record up to 25, and the three shade values are filed from 24, so they need it up to 23. At
  // version 25 only the id can be kept this way; at 23 both can. Shade values equal to the
  // defaults are not kept, since a read restores them anyway.
  const bool keepId = version > 16 && version <= 25 && !m_shadePlotId.isNull();
  const bool keepShade = version <= 23 && (m_shadePlot != 0 || m_shadeResLevel != 2 || m_shadeDpi != 300);
  if (!keepId && !keepShade)
    return true;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (!pHost || !pHost->getSAVEROUNDTRIP())
  {
    if (pHost)
      pHost->warning(kaDbGetWarningName(m_id) + L": shade plot settings left out, " +
                     (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) +
                     L" cannot hold them and SAVEROUNDTRIP is off");
    return true;
  }
  KaResBufPtr pHead;
  KaResBufPtr pTail;
  // Appends at the tail. The head stays in its own pointer, because the whole chain is handed to
  // the record from there.
  const auto add = [&](KaResBufPtr pRb) {
    if (pHead.isNull())
      pHead = pRb;
    else
      pTail->setNext(pRb.get());
    pTail = pRb;
  };
  if (keepId)
  {
    // The order is fixed, since composeForLoad reads by position: first the marker and the id, if
    // kept, then three pairs of marker and value for mode, resolution and dpi. Both parts together
    // give the types 102, 330, 102, 70, 102, 70, 102, 70.
    add(KaResBuf::newRb(102, KaString(L"SHADEPLOTID")));
    KaResBufPtr pId = KaResBuf::newRb(330);
    pId->setObjectId(m_shadePlotId);
    add(pId);
  }
  if (keepShade)
  {
    add(KaResBuf::newRb(102, KaString(L"SHADEPLOT")));
    add(KaResBuf::newRb(70, m_shadePlot));
    add(KaResBuf::newRb(102, KaString(L"SHADEPLOTRESLEVEL")));
    add(KaResBuf::newRb(70, m_shadeResLevel));
    add(KaResBuf::newRb(102, KaString(L"SHADEPLOTCUSTOMDPI")));
    add(KaResBuf::newRb(70, m_shadeDpi));
  }
  KaDbXrecordPtr pRecord = pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
  const KaResult res = pRecord->setFromRbChain(pHead.get());
  if (res != eOk)
    throw KaError(res, kaDbGetWarningName(m_id) + L": round-trip record");
  return true;
}

// Undoes decomposeObject after a load: takes the values from the record, then deletes it so that
// it does not stay in the drawing as user data. When the extension dictionary or the record is
// absent, the values read from the file stand.
void KaDbPlotSettingsImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  // Newer files hold the values themselves: a record there is someone else's, kept as read.
  if (version > KaDb::kDHL_2004)
    return;
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  if (xdictId.isNull() || xdictId.isErased())
    return;
  // Open for write from the start, because the entry is removed from this dictionary below.
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForWrite).get());
  if (pXDict.isNull())
    return;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(kRoundTripKey, KaDb::kForWrite).get());
  if (pRecord.isNull())
    return;
  // Read by position: the markers are not compared.
  KaResBufPtr pAt = pRecord->rbChain();
  // Steps over the first marker, so pAt stands on the first value: type 330 if the id was kept,
  // type 70 if only the shade values were.
  if (!pAt.isNull())
    pAt = pAt->next();
  // After the id, two steps pass over it and the next marker to the mode. In the chain 102, 330,
  // 102, 70 ... the pointer goes from the second item to the fourth. A record with the id alone
  // ends here with a null pointer, and the shade values stay as they are.
  if (!pAt.isNull() && pAt->restype() == 330)
  {
    m_shadePlotId = pAt->getObjectId(database());
    pAt = pAt->next();
    if (!pAt.isNull())
      pAt = pAt->next();
  }
  // Moves n items on, or stops with null at the end of the chain, so a record cut short gives
  // fewer values and no failure.
  const auto skip = [](KaResBufPtr p, int n) {
    while (n-- > 0 && !p.isNull())
      p = p->next();
    return p;
  };
  // From the mode, the resolution is two items on and the dpi four, as a marker stands before each
  // value. Either one that is missing keeps its present value.
  if (!pAt.isNull() && pAt->restype() == 70)
  {
    m_shadePlot = pAt->getInt16();
    if (KaResBufPtr pLevel = skip(pAt, 2); !pLevel.isNull())
      m_shadeResLevel = pLevel->getInt16();
    if (KaResBufPtr pDpi = skip(pAt, 4); !pDpi.isNull())
      m_shadeDpi = pDpi->getInt16();
  }
  // The record is erased and let go before its entry is removed, and the dictionary is let go
  // before the object is asked to release it, so that neither is still held open for write here at
  // that point.
  pRecord->erase();
  pRecord.release();
  pXDict->remove(KaString(kRoundTripKey));
  pXDict.release();
  pObject->releaseExtensionDictionary();
}

KaDbPlotSettings::KaDbPlotSettings() : KaDbObject(new KaDbPlotSettingsImpl)
{
  kadbDescribedDefaults<KaDbPlotSettings>(*implOf(this));
}

// The delegated constructor has to run first: it sets the defaults, which would overwrite a bit
// set earlier. Flags 688 become 1712 for a model type.
KaDbPlotSettings::KaDbPlotSettings(bool modelType) : KaDbPlotSettings()
{
  if (modelType)
    implOf(this)->m_flags |= kModelTypeBit;
}

// For a derived class that brings its own, larger implementation object. Only the defaults
// described for the plot settings are set here; those of the derived part are left to the derived
// class.
KaDbPlotSettings::KaDbPlotSettings(KaDbPlotSettingsImpl* pImpl) : KaDbObject(pImpl)
{
  kadbDescribedDefaults<KaDbPlotSettings>(*pImpl);
}

namespace
{
// After a read the device and style sheet entries follow the names read: a file read enters them in the
// drawing it fills, any other read (undo, copy, clone) brings back or replaces the entries of the object's
// own drawing. An object paged back in is the one whose entries are counted already.
void followNamesRead(KaDbPlotSettings* p, KaDb::FilerType type, KaDbDatabase* pFilerDb)
{
  KaDbPlotSettingsImpl* pImpl = implOf(p);
  if (type == KaDb::kPageFiler)
  {
    // Taken as entered; an erased object's are entered when it is unerased.
    const bool entered = !p->isErased();
    pImpl->m_deviceDependency.setFileName(pImpl->m_deviceName, entered ? p->database() : nullptr, !entered);
    pImpl->m_styleDependency.setFileName(pImpl->m_styleSheet, entered ? p->database() : nullptr, !entered);
    return;
  }
  // Only a file read may fall back on the filer's database. In any other read an object without a
  // database passes null, so its names are not entered in the drawing the filer came from.
  KaDbDatabase* pDb = p->database();
  if (type == KaDb::kFileFiler && !pDb)
    pDb = pFilerDb;
  // An erased object's names are entered when it is unerased.
  pImpl->updateFileDependencies(p->isErased() ? nullptr : pDb);
}
} // namespace

// The dependencies are touched only after a complete read; a failed one leaves them as they were,
// whatever fields were already replaced.
KaResult KaDbPlotSettings::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = kadbDescribedDwgIn(this, pFiler);
  if (res == eOk)
    followNamesRead(this, pFiler->filerType(), pFiler->database());
  return res;
}

void KaDbPlotSettings::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbPlotSettings::dxfInFields(KaDbDxfFiler* pFiler)
{
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res == eOk)
    followNamesRead(this, pFiler->filerType(), pFiler->database());
  return res;
}

void KaDbPlotSettings::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbPlotSettings::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}

// The names reach the drawing's dependency list on closing, once the base class has closed without
// error. An erased object or one outside a database is passed over.
KaResult KaDbPlotSettings::subClose()
{
  const KaResult res = KaDbObject::subClose();
  if (res != eOk)
    return res;
  if (KaDbDatabase* pDb = database(); pDb && !isErased())
  {
    KaDbPlotSettingsImpl* p = implOf(this);
    p->m_deviceDependency.subClose(pDb);
    p->m_styleDependency.subClose(pDb);
  }
  return eOk;
}

// Runs for both directions: erasing takes the two entries out, unerasing brings them back. A
// refusal by the base class leaves the entries alone, so they stay in step with the erased state.
KaResult KaDbPlotSettings::subErase(bool erasing)
{
  const KaResult res = KaDbObject::subErase(erasing);
  if (res != eOk)
    return res;
  KaDbPlotSettingsImpl* p = implOf(this);
  p->m_deviceDependency.subErase(erasing, database());
  p->m_styleDependency.subErase(erasing, database());
  return eOk;
}

// Treats the entries as in an erase although the object is not erased; otherwise the same names
// would be counted for this object and for its successor.
void KaDbPlotSettings::subHandOverTo(KaDbObject* pNewObject)
{
  // The object that takes this one's place enters its own names when it closes.
  KaDbPlotSettingsImpl* p = implOf(this);
  p->m_deviceDependency.subErase(true, database());
  p->m_styleDependency.subErase(true, database());
  KaDbObject::subHandOverTo(pNewObject);
}

KaString KaDbPlotSettings::getPlotSettingsName() const
{
  assertReadEnabled();
  return implOf(this)->m_name;
}

void KaDbPlotSettings::setPlotSettingsName(const KaString& name)
{
  assertWriteEnabled();
  implOf(this)->m_name = name;
}

// The stored "none_device", in any case, is shown as "None"; any other name goes out unchanged.
// The files keep the stored form.
KaString KaDbPlotSettings::getPlotCfgName() const
{
  assertReadEnabled();
  const KaString& name = implOf(this)->m_deviceName;
  if (name.iCompare(L"none_device") == 0)
    return KaString(L"None");
  return name;
}

void KaDbPlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const
{
  assertReadEnabled();
  const KaDbPlotSettingsImpl* p = implOf(this);
  left = p->m_leftMargin;
  bottom = p->m_bottomMargin;
  right = p->m_rightMargin;
  top = p->m_topMargin;
}

double KaDbPlotSettings::getLeftMargin() const
{
  assertReadEnabled();
  return implOf(this)->m_leftMargin;
}

double KaDbPlotSettings::getBottomMargin() const
{
  assertReadEnabled();
  return implOf(this)->m_bottomMargin;
}

double KaDbPlotSettings::getRightMargin() const
{
  assertReadEnabled();
  return implOf(this)->m_rightMargin;
}

double KaDbPlotSettings::getTopMargin() const
{
  assertReadEnabled();
  return implOf(this)->m_topMargin;
}

void KaDbPlotSettings::getPlotPaperSize(double& width, double& height) const
{
  assertReadEnabled();
  width = implOf(this)->m_paperWidth;
  height = implOf(this)->m_paperHeight;
}

KaString KaDbPlotSettings::getCanonicalMediaName() const
{
  assertReadEnabled();
  return implOf(this)->m_mediaName;
}

void KaDbPlotSettings::getPlotOrigin(double& x, double& y) const
{
  assertReadEnabled();
  x = implOf(this)->m_originX;
  y = implOf(this)->m_originY;
}

// The stored number is cast as it stands. It is a plain 16-bit value in both file forms, so a
// caller with a switch over the enum should have a default branch.
KaDbPlotSettings::PlotPaperUnits KaDbPlotSettings::plotPaperUnits() const
{
  assertReadEnabled();
  return static_cast<PlotPaperUnits>(implOf(this)->m_paperUnits);
}

KaDbPlotSettings::PlotRotation KaDbPlotSettings::plotRotation() const
{
  assertReadEnabled();
  return static_cast<PlotRotation>(implOf(this)->m_rotation);
}

KaDbPlotSettings::PlotType KaDbPlotSettings::plotType() const
{
  assertReadEnabled();
  return static_cast<PlotType>(implOf(this)->m_plotType);
}

void KaDbPlotSettings::getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const
{
  assertReadEnabled();
  const KaDbPlotSettingsImpl* p = implOf(this);
  xmin = p->m_windowMinX;
  ymin = p->m_windowMinY;
  xmax = p->m_windowMaxX;
  ymax = p->m_windowMaxY;
}

void KaDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const
{
  assertReadEnabled();
  numerator = implOf(this)->m_customNumerator;
  denominator = implOf(this)->m_customDenominator;
}

KaString KaDbPlotSettings::getCurrentStyleSheet() const
{
  assertReadEnabled();
  return implOf(this)->m_styleSheet;
}

KaDbPlotSettings::StdScaleType KaDbPlotSettings::stdScaleType() const
{
  assertReadEnabled();
  return static_cast<StdScaleType>(implOf(this)->m_stdScaleType);
}

void KaDbPlotSettings::getStdScale(double& factor) const
{
  assertReadEnabled();
  factor = implOf(this)->m_stdScale;
}

KaGePoint2d KaDbPlotSettings::getPaperImageOrigin() const
{
  assertReadEnabled();
  return KaGePoint2d(implOf(this)->m_imageOriginX, implOf(this)->m_imageOriginY);
}

void KaDbPlotSettings::setPaperImageOrigin(const KaGePoint2d& origin)
{
  assertWriteEnabled();
  implOf(this)->m_imageOriginX = origin.x;
  implOf(this)->m_imageOriginY = origin.y;
}

KaString KaDbPlotSettings::getPlotViewName() const
{
  assertReadEnabled();
  return implOf(this)->plotViewName();
}

namespace
{
// Takes the position of the bit, not its mask: 4 tests the value 16. The accessors below share
// this helper and setFlagOf, so each pair must pass the same number.
bool flagOf(const KaDbPlotSettings* p, int bit)
{
  p->assertReadEnabled();
  return (implOf(p)->m_flags & (1 << bit)) != 0;
}

// Changes one bit and keeps the others, including those no accessor here names. The cast is needed
// because the bit operations are carried out in int.
void setFlagOf(KaDbPlotSettings* p, int bit, bool on)
{
  p->assertWriteEnabled();
  KaInt16& flags = implOf(p)->m_flags;
  flags = on ? KaInt16(flags | (1 << bit)) : KaInt16(flags & ~(1 << bit));
}
} // namespace

bool KaDbPlotSettings::plotViewportBorders() const { return flagOf(this, 0); }
void KaDbPlotSettings::setPlotViewportBorders(bool on) { setFlagOf(this, 0, on); }
bool KaDbPlotSettings::showPlotStyles() const { return flagOf(this, 1); }
void KaDbPlotSettings::setShowPlotStyles(bool on) { setFlagOf(this, 1, on); }
bool KaDbPlotSettings::plotCentered() const { return flagOf(this, 2); }
bool KaDbPlotSettings::plotHidden() const { return flagOf(this, 3); }
void KaDbPlotSettings::setPlotHidden(bool on) { setFlagOf(this, 3, on); }
bool KaDbPlotSettings::useStandardScale() const { return flagOf(this, 4); }
bool KaDbPlotSettings::plotPlotStyles() const { return flagOf(this, 5); }
void KaDbPlotSettings::setPlotPlotStyles(bool on) { setFlagOf(this, 5, on); }
bool KaDbPlotSettings::scaleLineweights() const { return flagOf(this, 6); }
void KaDbPlotSettings::setScaleLineweights(bool on) { setFlagOf(this, 6, on); }
bool KaDbPlotSettings::printLineweights() const { return flagOf(this, 7); }
void KaDbPlotSettings::setPrintLineweights(bool on) { setFlagOf(this, 7, on); }
bool KaDbPlotSettings::drawViewportsFirst() const { return flagOf(this, 9); }
void KaDbPlotSettings::setDrawViewportsFirst(bool on) { setFlagOf(this, 9, on); }
void KaDbPlotSettings::setModelType(bool model) { setFlagOf(this, 10, model); }

// Asks isModelLayout(), the same question dwgOutFlags asks, instead of testing the bit through
// flagOf, so that the answer and the filed flag agree.
bool KaDbPlotSettings::modelType() const
{
  assertReadEnabled();
  return implOf(this)->isModelLayout();
}

KaDbPlotSettings::ShadePlotType KaDbPlotSettings::shadePlot() const
{
  assertReadEnabled();
  return static_cast<ShadePlotType>(implOf(this)->m_shadePlot);
}

// The two modes that need an object are refused, as this form has no id to give. The test comes
// before any change, so a refusal leaves mode and id untouched; any other mode also clears an id
// left from before.
KaResult KaDbPlotSettings::setShadePlot(ShadePlotType mode)
{
  if (mode == kVisualStyle || mode == kRenderPreset)
    return eInvalidInput;
  assertWriteEnabled();
  implOf(this)->m_shadePlot = static_cast<KaInt16>(mode);
  implOf(this)->m_shadePlotId = KaDbObjectId();
  return eOk;
}

// Keeps the id only for the two modes that use one and stores null for the rest, so a switch to
// another mode cannot leave a stale reference behind.
KaResult KaDbPlotSettings::setShadePlot(ShadePlotType mode, const KaDbObjectId& shadePlotId)
{
  assertWriteEnabled();
  implOf(this)->m_shadePlot = static_cast<KaInt16>(mode);
  implOf(this)->m_shadePlotId = (mode == kVisualStyle || mode == kRenderPreset) ? shadePlotId : KaDbObjectId();
  return eOk;
}

KaDbPlotSettings::ShadePlotResLevel KaDbPlotSettings::shadePlotResLevel() const
{
  assertReadEnabled();
  return static_cast<ShadePlotResLevel>(implOf(this)->m_shadeResLevel);
}

void KaDbPlotSettings::setShadePlotResLevel(ShadePlotResLevel level)
{
  assertWriteEnabled();
  implOf(this)->m_shadeResLevel = static_cast<KaInt16>(level);
}

KaInt16 KaDbPlotSettings::shadePlotCustomDPI() const
{
  assertReadEnabled();
  return implOf(this)->m_shadeDpi;
}

// The resolution level must be kCustom already, so setShadePlotResLevel comes first; otherwise
// eNotApplicable is thrown. Then 99 is refused and 100 is the lowest value accepted. The level may
// change later without touching the dpi.
void KaDbPlotSettings::setShadePlotCustomDPI(KaInt16 dpi)
{
  assertWriteEnabled();
  if (implOf(this)->m_shadeResLevel != kCustom)
    throw KaError(eNotApplicable);
  if (dpi < 100)
    throw KaError(eInvalidInput);
  implOf(this)->m_shadeDpi = dpi;
}

KaDbObjectId KaDbPlotSettings::shadePlotId() const
{
  assertReadEnabled();
  return implOf(this)->m_shadePlotId;
}

// Without a valid shade plot object the plot counts as wireframe; with one, the object decides.
// plotAsRaster is the exact opposite.
bool KaDbPlotSettings::plotWireframe() const
{
  assertReadEnabled();
  const KaDbObjectId id = implOf(this)->m_shadePlotId;
  return !id.isValid() || kadbShadePlotsWireframe(id);
}

// Decides by class first: render settings, found by name along the chain of parent classes because
// their type is not known here, are never wireframe. Anything else must be a visual style, or the
// call throws. A style passes by its type or, failing that, by its lighting and edge traits
// together.
bool kadbShadePlotsWireframe(const KaDbObjectId& shadePlotId)
{
  KaDbObjectPtr pObject = shadePlotId.safeOpenObject(KaDb::kForRead);
  // Render settings (a class of another module) plot as a rendered image.
  for (KaRxClass* pClass = pObject->isA(); pClass; pClass = pClass->myParent())
    if (pClass->name() == L"AcDbRenderSettings")
      return false;
  KaDbVisualStylePtr pStyle = KaDbVisualStyle::cast(pObject.get());
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass, kaDbGetWarningName(shadePlotId));
  const int type = pStyle->type();
  if (type == 4 || type == 5)
    return true;
  // A style of its own that lights no face (lighting model 0) and draws its edges as isolines (edge model 1)
  // draws a wireframe too.
  constexpr int kLightingModel = 0, kEdgeModel = 7;
  return pStyle->trait(kLightingModel).asInt() == 0 && pStyle->trait(kEdgeModel).asInt() == 1;
}

bool KaDbPlotSettings::plotAsRaster() const
{
  return !plotWireframe();
}

// The first item of the data is the application name and the second the value. No data, or a name
// without a value, means off, and only the value 1 means on.
bool KaDbPlotSettings::plotTransparency() const
{
  KaResBufPtr pData = xData(kTransparencyApp);
  if (pData.isNull() || pData->next().isNull())
    return false;
  return pData->next()->getInt32() == 1;
}

// Nothing is written when the state is already right, so switching off an object that never had
// the data adds none. Switching off later stores 0 instead of removing the data.
void KaDbPlotSettings::setPlotTransparency(bool on)
{
  if (on == plotTransparency())
    return;
  if (KaDbDatabase* pDb = database())
  {
    // The application name has to be registered in the drawing that holds the data. The table is
    // opened for read and upgraded only when the name is missing, so the usual case does not
    // modify it.
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
    if (!pTable.isNull() && !pTable->has(kTransparencyApp))
    {
      KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
      pRecord->setName(KaString(kTransparencyApp));
      pTable->upgradeOpen();
      pTable->add(pRecord.get());
    }
  }
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(kTransparencyApp));
  pChain->setNext(KaResBuf::newRb(1071, KaInt32(on ? 1 : 0)).get());
  setXData(pChain.get());
}

// The entry is made under the name held now, so the name has to be set first. A later
// setPlotSettingsName changes only the object, not its key in the dictionary.
void KaDbPlotSettings::addToPlotSettingsDict(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pDb->getPlotSettingsDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_PLOTSETTINGS"));
  pDict->setAt(getPlotSettingsName(), this);
}

// Copies by writing the source to a memory filer and reading it back here. The source may be a
// derived object, such as a layout: the calls name KaDbPlotSettings explicitly, so that a derived
// override neither writes nor reads its own part. A null source or one of another class throws
// before anything is changed.
void KaDbPlotSettings::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  const auto* pFrom = dynamic_cast<const KaDbPlotSettings*>(pSource);
  if (!pFrom)
    throw KaError(eWrongObjectType);
  pFrom->assertReadEnabled();
  KaSmartPtr<KaDbDwgFiler> pFiler = kadbCreateCopyFiler(pFrom->database());
  KaDbObjectImpl::getImpl(pFrom)->dwgOutXData(pFiler.get());
  pFrom->KaDbPlotSettings::dwgOutFields(pFiler.get());
  assertWriteEnabled();
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(this);
  // Set before the read, because followNamesRead enters the device and style sheet names in the
  // object's own database.
  if (!pImpl->database())
    pImpl->setDatabase(pFrom->database());
  pFiler->seek(0, KaDb::kSeekFromStart);
  // The reactors belong to this object, not to the source. They are saved before the read and put
  // back before its result is tested, so that even a failed copy keeps them.
  const KaDbObjectIdArray reactors = pImpl->persistentReactors();
  pImpl->dwgInXData(pFiler.get());
  const KaResult res = KaDbPlotSettings::dwgInFields(pFiler.get());
  pImpl->setPersistentReactors(reactors);
  if (res != eOk)
    throw KaError(res);
  KaDbObjectImpl::getImpl(pFrom)->fire_copied(const_cast<KaDbPlotSettings*>(pFrom), this);
}

// Gives the sheet's rectangle in the layout's coordinates, whose origin is the corner of the
// printable area moved by the image origin. The sheet thus starts at minus the margins: with a 297
// x 210 sheet, left margin 10, bottom 20, scale 1, no rotation and no image origin it runs from
// (-10, -20) to (287, 190). No settings or a model type give default extents.
KaGeExtents3d KaDbPlotSettings::paperSpaceLayoutSize(const KaSmartPtr<KaDbPlotSettings>& pSettings)
{
  if (pSettings.isNull() || pSettings->modelType())
    return KaGeExtents3d();
  const KaDbPlotSettingsImpl* p = implOf(pSettings.get());
  double w = p->m_paperWidth, h = p->m_paperHeight;
  double l = p->m_leftMargin, r = p->m_rightMargin, b = p->m_bottomMargin, t = p->m_topMargin;
  // Turns sheet and margins together; only the left and bottom margins are used afterwards. With
  // margins left 10, bottom 20, right 5 and top 8, case 1 gives left 8 and bottom 10, case 2 left
  // 5 and bottom 8, case 3 left 20 and bottom 5. The old value is saved first, since the next
  // assignment would lose it.
  switch (p->m_rotation)
  {
  case 1:
  {
    std::swap(w, h);
    const double oldL = l;
    l = t;
    b = oldL;
    break;
  }
  case 2:
    std::swap(l, r);
    std::swap(b, t);
    break;
  case 3:
  {
    std::swap(w, h);
    const double oldB = b;
    b = r;
    l = oldB;
    break;
  }
  default:
    break;
  }
  // 16 is bit 4, the one useStandardScale reports. The size grows as the scale shrinks: a custom 1
  // to 2 gives s = 0.5 and f = 2, so 297 becomes 594. A scale of practically zero counts as 1,
  // which avoids a division by it.
  const double s = (p->m_flags & 16) ? p->m_stdScale : p->m_customNumerator / p->m_customDenominator;
  const double f = std::fabs(s) > 1e-10 ? 1.0 / s : 1.0;
  w *= f;
  h *= f;
  l *= f;
  b *= f;
  double ox = p->m_imageOriginX, oy = p->m_imageOriginY;
  // Sizes, margins and image origin are held in millimetres whatever the paper units, so only
  // inches need a conversion: 297 becomes about 11.69.
  if (p->m_paperUnits == kInches)
  {
    w /= 25.4;
    h /= 25.4;
    l /= 25.4;
    b /= 25.4;
    ox /= 25.4;
    oy /= 25.4;
  }
  const KaGePoint3d lower(-ox - l, -oy - b, 0.0);
  return KaGeExtents3d(lower, KaGePoint3d(lower.x + w, lower.y + h, 0.0));
}
