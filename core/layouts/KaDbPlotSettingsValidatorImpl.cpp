/*
 * Checks changes to a page setup, stores them in the settings' implementation object and
 * recomputes what depends on them. Device and paper names are resolved against lists the validator
 * holds, along with one active device and one active paper; these are matched to the settings
 * passed in before use, since one validator can serve many. Most setters end in
 * recalculatePlotData, which derives the plotted area, fitted scale, image origin and centred
 * offset. Devices other than None come from a host extension. A recursive mutex guards the lists,
 * because public methods call each other while holding it.
 */
#include "KaDbPlotSettingsValidatorImpl.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaDbPlotViewAccess.h"
#include "KaDbSymbolTable.h"
#include "KaError.h"
#include "KaGeMatrix3d.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct Paper
{
  // The name users see; builtInPapers derives the canonical name from it.
  const wchar_t* locale;
  double width, height;
  // 0 inches, 1 millimetres, 2 pixels, as in PlotPaperUnits.
  int units;
  // The rows below fill the members by position, so this order has to stay as it is.
  double left, bottom, right, top;
};

// Sizes and margins in the paper's own units.
constexpr Paper kPapers[] = {
    {L"Letter (8.50 x 11.00 Inches)", 8.5, 11, 0, 0.25, 0.25, 0.2500002, 0.2500002},
    {L"Legal (8.50 x 14.0 Inches)", 8.5, 14, 0, 0.25, 0.25, 0.2500002, 0.2500002},
    {L"ANSI A (8.50 x 11.00 Inches)", 8.5, 11, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {L"ANSI A (11.00 x 8.50 Inches)", 11, 8.5, 0, 0.25, 0.75, 0.2500002, 0.7500001},
    {L"ANSI B (11.00 x 17.00 Inches)", 11, 17, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {L"ANSI B (17.00 x 11.00 Inches)", 17, 11, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {L"ANSI C (17.00 x 22.00 Inches)", 17, 22, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {L"ANSI C (22.00 x 17.00 Inches)", 22, 17, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ANSI D (22.00 x 34.00 Inches)", 22, 34, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ANSI D (34.00 x 22.00 Inches)", 34, 22, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ANSI E (34.00 x 44.00 Inches)", 34, 44, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {L"ANSI E (44.00 x 34.00 Inches)", 44, 34, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ARCH C (18.00 x 24.00 Inches)", 18, 24, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {L"ARCH C (24.00 x 18.00 Inches)", 24, 18, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ARCH D (24.00 x 36.00 Inches)", 24, 36, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ARCH D (36.00 x 24.00 Inches)", 36, 24, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ARCH E (36.00 x 48.00 Inches)", 36, 48, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {L"ARCH E (48.00 x 36.00 Inches)", 48, 36, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ARCH E1 (30.00 x 42.00 Inches)", 30, 42, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {L"ARCH E1 (42.00 x 30.00 Inches)", 42, 30, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {L"ISO A4 (210.00 x 297.00 MM)", 210, 297, 1, 7.5, 20, 7.5, 20},
    {L"ISO A4 (297.00 x 210.00 MM)", 297, 210, 1, 7.5, 20, 7.5, 20},
    {L"ISO A3 (297.00 x 420.00 MM)", 297, 420, 1, 7.5, 20, 7.5, 20},
    {L"ISO A3 (420.00 x 297.00 MM)", 420, 297, 1, 7.5, 20, 7.5, 20},
    {L"ISO A2 (420.00 x 594.00 MM)", 420, 594, 1, 7.5, 20, 7.5, 20},
    {L"ISO A2 (594.00 x 420.00 MM)", 594, 420, 1, 7.5, 20, 7.5, 20},
    {L"ISO A1 (594.00 x 841.00 MM)", 594, 841, 1, 7.5, 20, 7.5, 20},
    {L"ISO A1 (841.00 x 594.00 MM)", 841, 594, 1, 7.5, 20, 7.5, 20},
    {L"ISO A0 (841.00 x 1189.00 MM)", 841, 1189, 1, 7.5, 20, 7.5, 20},
    {L"ISO A0 (1189.00 x 841.00 MM)", 1189, 841, 1, 7.5, 20, 7.5, 20},
    {L"ISO B5 (182.00 x 237.00 MM)", 182, 237, 1, 7.5, 20, 7.5, 20},
    {L"ISO B5 (237.00 x 182.00 MM)", 237, 182, 1, 7.5, 20, 7.5, 20},
    {L"ISO B4 (250.00 x 354.00 MM)", 250, 354, 1, 7.5, 20, 7.5, 20},
    {L"ISO B4 (354.00 x 250.00 MM)", 354, 250, 1, 7.5, 20, 7.5, 20},
    {L"ISO B2 (500.00 x 707.00 MM)", 500, 707, 1, 7.5, 20, 7.5, 20},
    {L"ISO B2 (707.00 x 500.00 MM)", 707, 500, 1, 7.5, 20, 7.5, 20},
    {L"ISO B1 (707.00 x 1000.00 MM)", 707, 1000, 1, 7.5, 20, 7.5, 20},
    {L"ISO B1 (1000.00 x 707.00 MM)", 1000, 707, 1, 7.5, 20, 7.5, 20},
    {L"ISO C5 (229.00 x 162.00 MM)", 229, 162, 1, 7.5, 20, 7.5, 20},
    {L"700mm (700.00 x 1000.00 MM)", 700, 1000, 1, 7.5, 20, 7.5, 20},
    {L"VGA (480.00 x 640.00 Pixels)", 480, 640, 2, 0, 0, 0, 0},
    {L"XGA (768.00 x 1024.00 Pixels)", 768, 1024, 2, 0, 0, 0, 0},
    {L"Super VGA (600.00 x 800.00 Pixels)", 600, 800, 2, 0, 0, 0, 0},
    {L"XGA Hi-Res (1200.00 x 1600.00 Pixels)", 1200, 1600, 2, 0, 0, 0, 0},
    {L"Sun Hi-Res (1280.00 x 1600.00 Pixels)", 1280, 1600, 2, 0, 0, 0, 0},
    {L"Sun Standard (900.00 x 1152.00 Pixels)", 900, 1152, 2, 0, 0, 0, 0},
};

// A row's index in kScales is the standard scale type: row 0 is scale to fit and starts out as
// 1:1, row 16 is 1:1, and row 8 means 1 paper unit for 48 drawing units.
struct Scale
{
  double paper, drawing, factor;
};

// The factors as the table has them, rounded where the quotient is not exact.
constexpr Scale kScales[] = {
    {1, 1, 1},          {1, 1536, 0.0006510416666667}, {1, 768, 0.0013020833333333}, {1, 384, 0.0026041666666667},
    {1, 192, 0.0052083333333333}, {1, 128, 0.0078125},  {1, 96, 0.0104166666666667}, {1, 64, 0.015625},
    {1, 48, 0.0208333333333333}, {1, 32, 0.03125},      {1, 24, 0.0416666666666667}, {1, 16, 0.0625},
    {1, 12, 0.0833333333333333}, {1, 4, 0.25},          {1, 2, 0.5},      {1, 1, 1},     {1, 1, 1},
    {1, 2, 0.5},        {1, 4, 0.25},       {1, 5, 0.2},      {1, 8, 0.125},   {1, 10, 0.1},  {1, 16, 0.0625},
    {1, 20, 0.05},      {1, 30, 0.03333333333333}, {1, 40, 0.025}, {1, 50, 0.02}, {1, 100, 0.01},
    {2, 1, 2},          {4, 1, 4},          {8, 1, 8},        {10, 1, 10},     {100, 1, 100}, {1000, 1, 1000},
    {1, 8, 0.125},
};
static_assert(sizeof(kPapers) / sizeof(kPapers[0]) == 46);
// standardScaleFactor, findScaleType and setStdScaleType use 34 as the last type, so a change to
// the number of rows has to be carried into them as well.
static_assert(sizeof(kScales) / sizeof(kScales[0]) == 35);

const wchar_t* const kNoneDevice = L"None";
// This paper is in no table: its size and margins are read back from the settings that name it.
const wchar_t* const kUserMedia = L"none_user_media";
// Bits of m_flags. The default of 688 is 512 + 128 + 32 + 16, so new settings use a standard scale
// and are not centred.
constexpr KaInt16 kCenteredBit = 4;
constexpr KaInt16 kStandardScaleBit = 16;
constexpr KaInt16 kZoomToPaperBit = 4096;

KaDbPlotSettingsImpl* implOf(KaDbPlotSettings* p)
{
  return KaDbPlotSettingsImpl::getImpl(p);
}

bool sameText(const KaString& a, const KaString& b)
{
  return a.iCompare(b.c_str()) == 0;
}

void setFlag(KaDbPlotSettingsImpl* p, KaInt16 bit, bool on)
{
  // The bit operators work in int, hence the casts back to the 16-bit field.
  p->m_flags = on ? KaInt16(p->m_flags | bit) : KaInt16(p->m_flags & ~bit);
}
} // namespace

KA_RX_DEFINE_TABLE_MEMBERS(KaDbPlotSettingsValidator, KaRxObject, KA_RX_NO_CONSTRUCTOR);
// A new validator fills its device list at once; with null settings no device or paper becomes
// active yet.
KA_RX_DEFINE_TABLE_MEMBERS(KaDbPlotSettingsValidatorImpl, KaDbPlotSettingsValidator, {
  KaSmartPtr<KaDbPlotSettingsValidatorImpl> pValidator = KaRxObjectImpl<KaDbPlotSettingsValidatorImpl>::createObject();
  pValidator->refreshLists(nullptr);
  return KaRxObjectPtr(pValidator.get());
});

// Built once, on the first call, and shared from then on. The canonical name is the locale name
// with each space turned into an underscore, so "Letter (8.50 x 11.00 Inches)" becomes
// "Letter_(8.50_x_11.00_Inches)", the text setPlotCfgName uses as its default. A change of the
// table's wording has to keep the two equal.
const std::vector<KaDbPlotPaperInfo>& KaDbPlotSettingsValidatorImpl::builtInPapers()
{
  static const std::vector<KaDbPlotPaperInfo> papers = [] {
    std::vector<KaDbPlotPaperInfo> list;
    for (const Paper& p : kPapers)
    {
      KaDbPlotPaperInfo info;
      info.localeName = p.locale;
      std::wstring canonical(p.locale);
      std::replace(canonical.begin(), canonical.end(), L' ', L'_');
      info.canonicalName = KaString(canonical.c_str());
      info.width = p.width;
      info.height = p.height;
      info.units = p.units;
      info.left = p.left;
      info.bottom = p.bottom;
      info.right = p.right;
      info.top = p.top;
      list.push_back(info);
    }
    return list;
  }();
  return papers;
}

// Paper units per drawing unit for a standard type. Either pointer may be null when that part of
// the ratio is not wanted; a type outside 0 to 34 throws instead of reading past the table.
double KaDbPlotSettingsValidatorImpl::standardScaleFactor(int type, double* pPaperUnits, double* pDrawingUnits)
{
  if (type < 0 || type > 34)
    throw KaError(eInvalidInput);
  if (pPaperUnits)
    *pPaperUnits = kScales[type].paper;
  if (pDrawingUnits)
    *pDrawingUnits = kScales[type].drawing;
  return kScales[type].factor;
}

// Searches from the last row down, so where several types share a factor the highest wins: 1 gives
// 16 rather than 15 or 0, and 0.125 gives 34 rather than 20. Type 0 is therefore never returned.
// The tolerance is absolute: 0.0333 is about 3.3e-5 away from 1/30 and gives -1.
int KaDbPlotSettingsValidatorImpl::findScaleType(double factor)
{
  for (int type = 34; type >= 0; --type)
    if (std::fabs(kScales[type].factor - factor) <= 1e-5)
      return type;
  return -1;
}

// Picks the paper with the smallest sum of width and height differences in millimetres, trying
// each one upright and turned. For 11 x 8.5 inches the built-in Letter fits turned with a
// difference of 0, then the later ANSI A (11.00 x 8.50) fits upright with 0 as well and replaces
// it, so rotated ends up false. Returns -1 when no paper is comparable.
int KaDbPlotSettingsValidatorImpl::findClosestPaper(double width, double height, int units,
                                                    const std::vector<KaDbPlotPaperInfo>& papers, bool printableArea,
                                                    bool& rotated)
{
  const double a = units == 0 ? 25.4 : 1.0;
  double best = std::numeric_limits<double>::infinity();
  int found = -1;
  rotated = false;
  for (std::size_t i = 0; i < papers.size(); ++i)
  {
    const KaDbPlotPaperInfo& p = papers[i];
    // Pixels have no length in millimetres, so pixel papers are compared with pixel requests only.
    if ((units == 2) != (p.units == 2))
      continue;
    const double e = p.units == 0 ? 25.4 : 1.0;
    double w = p.width, h = p.height;
    // Margins are in the paper's own units, so they come off before the conversion to millimetres.
    if (printableArea)
    {
      w -= p.left + p.right;
      h -= p.top + p.bottom;
    }
    const double straight = std::fabs(width * a - w * e) + std::fabs(height * a - h * e);
    const double turned = std::fabs(height * a - w * e) + std::fabs(width * a - h * e);
    // An upright tie moves on to the later paper, while a turned fit has to be strictly better.
    // This is what lets an upright match displace an equally good turned one.
    if (best >= straight || best > turned)
    {
      found = static_cast<int>(i);
      // Set again with every new best paper, so it describes the paper finally returned and no
      // earlier candidate.
      rotated = straight > turned;
      best = std::min(straight, turned);
    }
  }
  return found;
}

// The result points into the given vector and is valid only until that vector changes.
const KaDbPlotPaperInfo* KaDbPlotSettingsValidatorImpl::findPaperByCanonicalName(
    const KaString& name, const std::vector<KaDbPlotPaperInfo>& papers)
{
  for (const KaDbPlotPaperInfo& paper : papers)
    if (sameText(paper.canonicalName, name))
      return &paper;
  return nullptr;
}

// True at 90 and 270 degrees, where the paper's width and height trade places.
bool KaDbPlotSettingsValidatorImpl::isHWSwap(const KaDbPlotSettings* pSettings)
{
  const int rotation = pSettings->plotRotation();
  return rotation == 1 || rotation == 3;
}

bool KaDbPlotSettingsValidatorImpl::isWLessH(const KaDbPlotSettings* pSettings)
{
  double width = 0.0, height = 0.0;
  pSettings->getPlotPaperSize(width, height);
  return width < height;
}

int KaDbPlotSettingsValidatorImpl::findDeviceByName(const KaString& name) const
{
  for (std::size_t i = 0; i < m_devices.size(); ++i)
    if (sameText(m_devices[i], name))
      return static_cast<int>(i);
  return -1;
}

int KaDbPlotSettingsValidatorImpl::findMediaByCanonicalName(const KaString& name) const
{
  for (std::size_t i = 0; i < m_media.size(); ++i)
    if (sameText(m_media[i].canonicalName, name))
      return static_cast<int>(i);
  return -1;
}

int KaDbPlotSettingsValidatorImpl::findMediaByLocaleName(const KaString& name) const
{
  for (std::size_t i = 0; i < m_media.size(); ++i)
    if (sameText(m_media[i].localeName, name))
      return static_cast<int>(i);
  return -1;
}

// The range check comes first because refreshLists sets the index to -1.
bool KaDbPlotSettingsValidatorImpl::isDeviceActive(const KaString& name) const
{
  return m_activeDevice >= 0 && m_activeDevice < static_cast<int>(m_devices.size()) &&
         sameText(m_devices[m_activeDevice], name);
}

// Either name of the active paper counts, since changeActiveMedia accepts both.
bool KaDbPlotSettingsValidatorImpl::isMediaActive(const KaString& name) const
{
  return m_activeMedia >= 0 && m_activeMedia < static_cast<int>(m_media.size()) &&
         (sameText(m_media[m_activeMedia].canonicalName, name) || sameText(m_media[m_activeMedia].localeName, name));
}

// Makes the device active and sees to it that its papers are loaded. A device that is already
// active keeps its loaded list, which spares the host another query.
KaResult KaDbPlotSettingsValidatorImpl::changeActiveDevice(KaDbPlotSettings* pSettings, const KaString& device)
{
  if (!isDeviceActive(device))
  {
    const int index = findDeviceByName(device);
    if (index < 0)
      return eInvalidInput;
    m_activeDevice = index;
    if (updateMediaListForActiveDevice(pSettings) != eOk)
      return eInvalidInput;
  }
  // Reached with an empty list when setCanonicalMediaName has cleared it to force a rebuild for
  // the same device.
  if (m_media.empty() && updateMediaListForActiveDevice(pSettings) != eOk)
    return eInvalidInput;
  return eOk;
}

KaResult KaDbPlotSettingsValidatorImpl::changeActiveMedia(const KaString& media)
{
  if (isMediaActive(media))
    return eOk;
  // Canonical names take precedence; the name users see is tried only when no canonical name
  // matches.
  int index = findMediaByCanonicalName(media);
  if (index < 0)
    index = findMediaByLocaleName(media);
  if (index < 0)
    return eInvalidInput;
  m_activeMedia = index;
  return eOk;
}

// Points the validator's single selection at these settings, which may differ from those of the
// previous call. getPlotCfgName gives "None" for the stored "none_device", and that is the
// spelling the device list holds. Without withMedia the paper is left alone, for callers that only
// need the list or are about to choose another paper.
KaResult KaDbPlotSettingsValidatorImpl::updateActiveDeviceMediaIndexes(KaDbPlotSettings* pSettings, bool withMedia)
{
  if (changeActiveDevice(pSettings, pSettings->getPlotCfgName()) != eOk)
    return eInvalidInput;
  if (withMedia && changeActiveMedia(pSettings->getCanonicalMediaName()) != eOk)
    return eInvalidInput;
  return eOk;
}

KaResult KaDbPlotSettingsValidatorImpl::updateMediaListForActiveDevice(KaDbPlotSettings* pSettings)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_activeDevice < 0 || m_activeDevice >= static_cast<int>(m_devices.size()))
    return eInvalidInput;
  // The index refers to the list about to be replaced, so it is dropped before anything can fail.
  m_activeMedia = -1;
  if (m_devices[m_activeDevice] == kNoneDevice)
  {
    m_media = builtInPapers();
    // The settings' own paper is offered only while they name it, so the name has to be stored
    // before this runs.
    if (pSettings && sameText(implOf(pSettings)->m_mediaName, kUserMedia))
    {
      const KaDbPlotSettingsImpl* p = implOf(pSettings);
      // Stored lengths are millimetres, list entries use the paper's units: with inches, 215.9
      // becomes 8.5. Millimetres and pixels pass unchanged.
      const double f = p->m_paperUnits == 0 ? 1.0 / 25.4 : 1.0;
      KaDbPlotPaperInfo info;
      info.canonicalName = kUserMedia;
      info.width = p->m_paperWidth * f;
      info.height = p->m_paperHeight * f;
      info.left = p->m_leftMargin * f;
      info.right = p->m_rightMargin * f;
      info.top = p->m_topMargin * f;
      info.bottom = p->m_bottomMargin * f;
      info.units = p->m_paperUnits;
      info.localeName.format(L"Previous paper size (%.2f x %.2f %ls)", info.width, info.height,
                             info.units == 0 ? L"Inches" : info.units == 1 ? L"Millimeters" : L"Pixels");
      m_media.push_back(info);
    }
  }
  else if (KaSmartPtr<KaDbPlotSettingsValidatorPE> pHost = getValidator(); !pHost.isNull())
  {
    m_media.clear();
    if (pHost->fillMediaList(m_devices[m_activeDevice], m_media, false) != eOk)
      return eInvalidInput;
  }
  // A device without papers counts as a refusal, so callers that get eOk can rely on at least one
  // entry.
  return m_media.empty() ? eInvalidInput : eOk;
}

// Starts over from None and lets the host add its devices and style sheets. Pointers given out by
// plotDeviceList, canonicalMediaNameList and plotStyleSheetList must not be used after this. With
// null settings nothing is made active, and the paper list stays empty until a later call selects
// a device.
void KaDbPlotSettingsValidatorImpl::refreshLists(KaDbPlotSettings* pSettings)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (pSettings)
    pSettings->assertReadEnabled();
  m_devices.assign(1, KaString(kNoneDevice));
  m_media.clear();
  m_activeDevice = -1;
  m_activeMedia = -1;
  KaSmartPtr<KaDbPlotSettingsValidatorPE> pHost = getValidator();
  if (pHost.isNull())
    return;
  pHost->fillDeviceList(m_devices);
  // The result is not used: settings that name an unlisted device or paper do not stop the style
  // sheets from being loaded.
  if (pSettings)
    updateActiveDeviceMediaIndexes(pSettings, true);
  m_styleSheets.clear();
  pHost->fillStyleSheetList(m_styleSheets, pSettings ? pSettings->database() : nullptr);
}

// The extension is looked up through the validator's class at each call, so one registered later
// is still found. It may be absent, and callers test for null.
KaSmartPtr<KaDbPlotSettingsValidatorPE> KaDbPlotSettingsValidatorImpl::getValidator() const
{
  return KaDbPlotSettingsValidatorPE::cast(isA()->getX(KaDbPlotSettingsValidatorPE::desc()).get());
}

// Switches the device and then settles on a paper, in this order: the one asked for, the one last
// asked for by name if this device has it, the built-in Letter for None or the host's default for
// other devices, and at last the first in the list. An unknown device is refused before the
// settings are touched.
KaResult KaDbPlotSettingsValidatorImpl::setPlotCfgName(KaDbPlotSettings* pSettings, const KaString& device,
                                                       const KaString& media)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || device.isEmpty())
    return eInvalidInput;
  if (changeActiveDevice(pSettings, device) != eOk)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  // None is stored as "none_device", the same form a new page setup starts with.
  p->m_deviceName = sameText(device, kNoneDevice) ? KaString(L"none_device") : device;
  p->updateFileDependencies(pSettings->database());
  KaString chosen = media;
  if (chosen.isEmpty() && !p->m_preferredMedia.isEmpty())
    if (const KaDbPlotPaperInfo* pPreferred = findPaperByCanonicalName(p->m_preferredMedia, m_media))
      chosen = pPreferred->canonicalName;
  if (chosen.isEmpty() && m_devices[m_activeDevice] == kNoneDevice)
    chosen = L"Letter_(8.50_x_11.00_Inches)";
  else if (KaSmartPtr<KaDbPlotSettingsValidatorPE> pHost = getValidator(); chosen.isEmpty() && !pHost.isNull())
  {
    // The host names its default by the name users see.
    KaString localeName;
    pHost->getDefaultMediaName(m_devices[m_activeDevice], localeName);
    // A default that is not among the listed papers leaves the choice open for the fallback below.
    if (const int index = findMediaByLocaleName(localeName); index >= 0)
      chosen = m_media[index].canonicalName;
    if (!chosen.isEmpty() && findMediaByCanonicalName(chosen) < 0)
      chosen = KaString();
  }
  if (chosen.isEmpty() && !m_media.empty())
    chosen = m_media.front().canonicalName;
  // Only a paper named by the caller is remembered. One picked here does not replace the
  // remembered paper, which can come back when a later device offers it.
  return setCanonicalMediaName(pSettings, chosen, !media.isEmpty());
}

KaResult KaDbPlotSettingsValidatorImpl::setCanonicalMediaName(KaDbPlotSettings* pSettings, const KaString& media)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return setCanonicalMediaName(pSettings, media, true);
}

// Resolves the paper, copies its size and margins into the settings in millimetres and
// recalculates. With remember set, the name also becomes the preference that setPlotCfgName tries
// after a change of device.
KaResult KaDbPlotSettingsValidatorImpl::setCanonicalMediaName(KaDbPlotSettings* pSettings, const KaString& media,
                                                              bool remember)
{
  if (!pSettings || media.isEmpty())
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  const bool newUser = media == kUserMedia;
  const bool oldUser = p->m_mediaName == kUserMedia;
  // The user paper's entry is built from the settings, so entering, leaving or choosing it again
  // needs a fresh list. The stored name is changed first because updateMediaListForActiveDevice
  // looks at it to decide whether to add the entry; the emptied list is what makes
  // changeActiveDevice rebuild it.
  if (newUser || oldUser)
  {
    if (newUser && !oldUser)
      p->m_mediaName = kUserMedia;
    else if (!newUser)
      p->m_mediaName = KaString();
    m_media.clear();
  }
  if (updateActiveDeviceMediaIndexes(pSettings, false) != eOk || changeActiveMedia(media) != eOk)
    return eInvalidInput;
  if (remember)
    p->m_preferredMedia = media;
  p->m_mediaName = media;
  // A reference into the list, so that details fetched below are written to the entry itself.
  KaDbPlotPaperInfo& info = m_media[m_activeMedia];
  // A top margin of minus infinity marks an entry whose details have not been fetched; they are
  // requested only once the paper is chosen.
  if (std::isinf(info.top) && info.top < 0)
    if (KaSmartPtr<KaDbPlotSettingsValidatorPE> pHost = getValidator(); !pHost.isNull())
      if (const KaResult result = pHost->fillMediaInfo(m_devices[m_activeDevice], info); result != eOk)
        return result;
  double w = info.width, h = info.height;
  double l = info.left, t = info.top, r = info.right, b = info.bottom;
  KaDbDatabase* pDb = pSettings->database();
  // Outside a drawing the paper's own units are taken. Inside one, inches or millimetres chosen
  // earlier survive a change between such papers, so ISO A4 can stay in inches. Only a move to or
  // from pixels changes them, and on leaving pixels the drawing's MEASUREMENT decides between the
  // two.
  if (!pDb)
    p->m_paperUnits = static_cast<KaInt16>(info.units);
  else if (p->m_paperUnits == 2 && info.units != 2)
    p->m_paperUnits = pDb->getMEASUREMENT() != KaDb::kEnglish ? 1 : 0;
  else if (p->m_paperUnits != 2 && info.units == 2)
    p->m_paperUnits = 2;
  // The settings keep millimetres whatever units they display: 8.5 x 11 inches is stored as 215.9
  // x 279.4. Pixel sizes are stored as they are.
  if (info.units == 0)
  {
    w *= 25.4;
    h *= 25.4;
    l *= 25.4;
    t *= 25.4;
    r *= 25.4;
    b *= 25.4;
  }
  p->m_paperWidth = w;
  p->m_paperHeight = h;
  p->m_topMargin = t;
  p->m_rightMargin = r;
  p->m_bottomMargin = b;
  p->m_leftMargin = l;
  // recalculatePlotData returns eNoDatabase without a drawing; leaving it out lets a paper be set
  // on settings that are not in one yet.
  return pDb ? recalculatePlotData(pSettings) : eOk;
}

// The origin is stored before the recalculation, which replaces it with a computed one while the
// plot is centred.
KaResult KaDbPlotSettingsValidatorImpl::setPlotOrigin(KaDbPlotSettings* pSettings, double x, double y)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  implOf(pSettings)->m_originX = x;
  implOf(pSettings)->m_originY = y;
  return recalculatePlotData(pSettings);
}

KaResult KaDbPlotSettingsValidatorImpl::setPlotPaperUnits(KaDbPlotSettings* pSettings,
                                                          KaDbPlotSettings::PlotPaperUnits units)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  const bool valid = units >= 0 && units <= 2;
  // When the device or paper cannot be found, valid units are still stored, although the call
  // reports eInvalidInput and nothing is recalculated.
  if (updateActiveDeviceMediaIndexes(pSettings, true) != eOk)
  {
    if (valid)
    {
      pSettings->assertWriteEnabled();
      implOf(pSettings)->m_paperUnits = static_cast<KaInt16>(units);
    }
    return eInvalidInput;
  }
  if (!valid || m_activeMedia < 0 || m_activeDevice < 0)
    return eInvalidInput;
  // A pixel paper takes pixel units only, and other papers never take them; inches and millimetres
  // may be exchanged freely.
  if ((m_media[m_activeMedia].units == 2) != (units == 2))
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  implOf(pSettings)->m_paperUnits = static_cast<KaInt16>(units);
  return recalculatePlotData(pSettings);
}

KaResult KaDbPlotSettingsValidatorImpl::setPlotRotation(KaDbPlotSettings* pSettings,
                                                        KaDbPlotSettings::PlotRotation rotation)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || rotation < 0 || rotation > 3)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  implOf(pSettings)->m_rotation = static_cast<KaInt16>(rotation);
  return recalculatePlotData(pSettings);
}

// Turning centring off keeps the last computed offset as the plot origin, since the recalculation
// then leaves it alone.
KaResult KaDbPlotSettingsValidatorImpl::setPlotCentered(KaDbPlotSettings* pSettings, bool centered)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  setFlag(implOf(pSettings), kCenteredBit, centered);
  return recalculatePlotData(pSettings);
}

KaResult KaDbPlotSettingsValidatorImpl::setPlotType(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotType type)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || type < 0 || type > 5)
    return eInvalidInput;
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  // Four zeros mean that no window has been set, so setPlotWindowArea has to come before this
  // type.
  if (type == KaDbPlotSettings::kWindow && p->m_windowMinX == 0 && p->m_windowMinY == 0 && p->m_windowMaxX == 0 &&
      p->m_windowMaxY == 0)
    return eInvalidInput;
  const bool model = pSettings->modelType();
  // The layout type belongs to paper layouts and the limits type to the model.
  if ((type == KaDbPlotSettings::kLayout && model) || (type == KaDbPlotSettings::kLimits && !model))
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  p->m_plotType = static_cast<KaInt16>(type);
  // A whole layout is neither centred nor fitted. The fit values go back to 1:1 here because
  // recalculatePlotData returns early for this type and would not replace them.
  if (type == KaDbPlotSettings::kLayout)
  {
    setFlag(p, kCenteredBit, false);
    if ((p->m_flags & kStandardScaleBit) && p->m_stdScaleType == 0)
      p->m_stdScale = p->m_customNumerator = p->m_customDenominator = 1.0;
  }
  return recalculatePlotData(pSettings);
}

// The corners may come in any order: (10, 20) and (0, 5) are stored as minimum (0, 5) and maximum
// (10, 20). The plot type does not change.
KaResult KaDbPlotSettingsValidatorImpl::setPlotWindowArea(KaDbPlotSettings* pSettings, double x1, double y1,
                                                          double x2, double y2)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  p->m_windowMinX = std::min(x1, x2);
  p->m_windowMinY = std::min(y1, y2);
  p->m_windowMaxX = std::max(x1, x2);
  p->m_windowMaxY = std::max(y1, y2);
  return recalculatePlotData(pSettings);
}

KaResult KaDbPlotSettingsValidatorImpl::setPlotViewName(KaDbPlotSettings* pSettings, const KaString& viewName)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  KaDbDatabase* pDb = pSettings->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  pSettings->assertWriteEnabled();
  implOf(pSettings)->setPlotViewName(pDb, viewName);
  return recalculatePlotData(pSettings);
}

// Only the flag changes; the stored type then decides the scale, and with type 0 turning it on
// fits the plot to the paper.
KaResult KaDbPlotSettingsValidatorImpl::setUseStandardScale(KaDbPlotSettings* pSettings, bool useStandard)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  setFlag(implOf(pSettings), kStandardScaleBit, useStandard);
  return recalculatePlotData(pSettings);
}

KaResult KaDbPlotSettingsValidatorImpl::setCustomPrintScale(KaDbPlotSettings* pSettings, double numerator,
                                                            double denominator)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!pSettings || !(numerator > 0) || !(denominator > 0))
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  p->m_customNumerator = numerator;
  p->m_customDenominator = denominator;
  // Without clearing this bit the recalculation would go on using the standard scale and ignore
  // the pair just stored.
  setFlag(p, kStandardScaleBit, false);
  return recalculatePlotData(pSettings);
}

// An empty name is accepted at any time and clears the style sheet. Other names have to be in the
// list that refreshLists obtained from the host, matched in any letter case. Nothing is
// recalculated, since the plot area and scale do not depend on it.
KaResult KaDbPlotSettingsValidatorImpl::setCurrentStyleSheet(KaDbPlotSettings* pSettings, const KaString& styleSheet)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  if (styleSheet.isEmpty())
  {
    // The table no longer named leaves the file list too.
    implOf(pSettings)->m_styleSheet = KaString();
    implOf(pSettings)->updateFileDependencies(pSettings->database());
    return eOk;
  }
  if (!pSettings->objectId().isNull() && !pSettings->database())
    return eNoDatabase;
  // Plot style tables are read by a module this system does not have: only a host's list can name one.
  for (const KaString& name : m_styleSheets)
    if (sameText(name, styleSheet))
    {
      implOf(pSettings)->m_styleSheet = styleSheet;
      implOf(pSettings)->updateFileDependencies(pSettings->database());
      return eOk;
    }
  return eInvalidInput;
}

KaResult KaDbPlotSettingsValidatorImpl::setStdScaleType(KaDbPlotSettings* pSettings, int type)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || type < 0 || type > 34)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  setFlag(p, kStandardScaleBit, true);
  p->m_stdScaleType = static_cast<KaInt16>(type);
  // The ratio is written to the custom fields too, so both forms agree: type 8 stores 1 and 48
  // beside 0.0208333333333333. Type 0 stores 1:1 for now, and the recalculation puts the fitted
  // scale in its place.
  p->m_stdScale = standardScaleFactor(type, &p->m_customNumerator, &p->m_customDenominator);
  return recalculatePlotData(pSettings);
}

// Accepts only factors of the table. Since findScaleType never gives 0, scale to fit has to be
// asked for through setStdScaleType.
KaResult KaDbPlotSettingsValidatorImpl::setStdScale(KaDbPlotSettings* pSettings, double factor)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const int type = findScaleType(factor);
  if (type < 0)
    return eInvalidInput;
  return setStdScaleType(pSettings, type);
}

void KaDbPlotSettingsValidatorImpl::plotDeviceList(std::vector<const wchar_t*>& list)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const KaString& name : m_devices)
    list.push_back(name.c_str());
}

// Appends the papers of the settings' device. The pointers last only until the paper list is
// rebuilt, which a call for settings with another device is enough to cause.
KaResult KaDbPlotSettingsValidatorImpl::canonicalMediaNameList(KaDbPlotSettings* pSettings,
                                                               std::vector<const wchar_t*>& list)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertReadEnabled();
  if (updateActiveDeviceMediaIndexes(pSettings, false) != eOk)
    return eInvalidInput;
  for (const KaDbPlotPaperInfo& info : m_media)
    list.push_back(info.canonicalName.c_str());
  return eOk;
}

KaString KaDbPlotSettingsValidatorImpl::getLocaleMediaName(KaDbPlotSettings* pSettings, const KaString& canonicalName)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || canonicalName.isEmpty())
    return KaString();
  pSettings->assertReadEnabled();
  if (updateActiveDeviceMediaIndexes(pSettings, false) != eOk)
    return KaString();
  for (const KaDbPlotPaperInfo& info : m_media)
    if (sameText(info.canonicalName, canonicalName))
      return info.localeName;
  return KaString();
}

KaString KaDbPlotSettingsValidatorImpl::getLocaleMediaName(KaDbPlotSettings* pSettings, int index)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return KaString();
  pSettings->assertReadEnabled();
  if (index < 0)
    throw KaError(eInvalidIndex);
  // The index counts in the list of the settings' own device, so that device is made active before
  // the range is checked.
  if (updateActiveDeviceMediaIndexes(pSettings, false) != eOk || index >= static_cast<int>(m_media.size()))
    return KaString();
  return m_media[index].localeName;
}

// Searches the papers of the current device only. On success the chosen paper is remembered like
// one the caller named.
KaResult KaDbPlotSettingsValidatorImpl::setClosestMediaName(KaDbPlotSettings* pSettings, double width,
                                                            double height, KaDbPlotSettings::PlotPaperUnits units,
                                                            bool printableArea)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings || units < 0 || units > 2)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  if (updateActiveDeviceMediaIndexes(pSettings, false) != eOk)
    return eInvalidInput;
  bool rotated = false;
  const int index = findClosestPaper(width, height, units, m_media, printableArea, rotated);
  if (index < 0)
    return eInvalidInput;
  // Stored ahead of the paper because the recalculation at the end reads it. An upright match
  // leaves the present rotation as it is.
  if (rotated)
    implOf(pSettings)->m_rotation = 1;
  // A copy is needed: setCanonicalMediaName may empty the list this name lives in before it has
  // finished with the name.
  const KaString name = m_media[index].canonicalName;
  return setCanonicalMediaName(pSettings, name, true);
}

KaResult KaDbPlotSettingsValidatorImpl::plotStyleSheetList(std::vector<const wchar_t*>& list)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const KaString& name : m_styleSheets)
    list.push_back(name.c_str());
  return eOk;
}

KaResult KaDbPlotSettingsValidatorImpl::setZoomToPaperOnUpdate(KaDbPlotSettings* pSettings, bool zoom)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  // The recalculation does not read this bit, so none is run.
  setFlag(implOf(pSettings), kZoomToPaperBit, zoom);
  return eOk;
}

// Writes the fields directly and recalculates nothing, so it also works outside a drawing. Flags,
// the plot view, shading and the remembered paper keep their values; a later setPlotCfgName
// without a media name can therefore still return to that paper.
KaResult KaDbPlotSettingsValidatorImpl::setDefaultPlotConfig(KaDbPlotSettings* pSettings)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!pSettings)
    return eInvalidInput;
  pSettings->assertWriteEnabled();
  KaDbPlotSettingsImpl* p = implOf(pSettings);
  p->m_imageOriginX = p->m_imageOriginY = p->m_originX = p->m_originY = 0.0;
  p->m_windowMinX = p->m_windowMinY = p->m_windowMaxX = p->m_windowMaxY = 0.0;
  p->m_stdScale = 1.0;
  p->m_stdScaleType = 0;
  p->m_styleSheet = KaString();
  p->m_plotType = 0;
  p->m_rotation = 0;
  p->m_paperUnits = 0;
  p->m_customNumerator = p->m_customDenominator = 1.0;
  p->m_paperWidth = p->m_paperHeight = 0.0;
  p->m_leftMargin = p->m_rightMargin = p->m_topMargin = p->m_bottomMargin = 0.0;
  p->m_mediaName = KaString();
  p->m_deviceName = L"none_device";
  p->m_name = KaString();
  // Files the settings no longer name leave the file list.
  p->updateFileDependencies(pSettings->database());
  return eOk;
}

namespace
{
// The corners of what is plotted; skip when a paper layout plots nothing to compute.
struct Area
{
  // Measured in the plane of the view; they stay zero when nothing sets them.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool skip = false;
  // Whether the plot is placed from the view's target; else from the world's origin.
  bool fromTarget = false;
};
} // namespace

// Finds the view that is plotted, works out the plotted area in its plane and derives from it the
// fitted scale, the image origin and the centred offset. Needs a drawing. Thrown errors come back
// as result codes, and a value stored by the setter before the call stays stored whatever this
// returns.
KaResult KaDbPlotSettingsValidatorImpl::recalculatePlotData(KaDbPlotSettings* pSettings)
{
  if (!pSettings)
    return eInvalidInput;
  try
  {
    pSettings->assertWriteEnabled();
    KaDbPlotSettingsImpl* p = implOf(pSettings);
    KaDbDatabase* pDb = pSettings->database();
    if (!pDb)
      return eNoDatabase;
    const int type = p->m_plotType;
    const bool model = pSettings->modelType();
    // Both are needed: type 0 means scale to fit only while the standard scale flag is on.
    const bool fit = (p->m_flags & kStandardScaleBit) && p->m_stdScaleType == 0;
    const bool centered = (p->m_flags & kCenteredBit) != 0;
    Area area;
    const auto ordered = [&](double x1, double y1, double x2, double y2) {
      area.minX = std::min(x1, x2);
      area.minY = std::min(y1, y2);
      area.maxX = std::max(x1, x2);
      area.maxY = std::max(y1, y2);
      // An area that was really set is placed from the view's target; one left empty keeps the
      // world's origin.
      area.fromTarget = true;
    };
    // What shows the plotted view: the active viewport record (model) or the layout's overall viewport
    // (paper), or for a named view its view record.
    KaDbObjectPtr pShown;
    // The model's view is found through the viewport table, a paper layout's through the paper
    // space block and its layout. A missing link on the way ends the computation with
    // eNullObjectId.
    if (model)
    {
      KaSmartPtr<KaDbSymbolTable> pTable =
          KaDbSymbolTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
      if (pTable.isNull())
        return eNullObjectId;
      const KaDbObjectId activeId = pTable->getAt(L"*Active");
      if (activeId.isNull())
        return eNullObjectId;
      pShown = activeId.safeOpenObject(KaDb::kForRead);
    }
    else
    {
      const KaDbObjectId paper = pDb->getPaperSpaceId();
      if (paper.isNull())
        return eNullObjectId;
      KaSmartPtr<KaDbBlockTableRecord> pBlock = KaDbBlockTableRecord::cast(paper.safeOpenObject(KaDb::kForRead).get());
      const KaDbObjectId layoutId = pBlock.isNull() ? KaDbObjectId() : pBlock->getLayoutId();
      if (layoutId.isNull())
        return eNullObjectId;
      KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
      if (pLayout.isNull() || pLayout->overallVportId().isNull())
        return eNullObjectId;
      pShown = pLayout->overallVportId().safeOpenObject(KaDb::kForRead);
    }
    // A named view replaces the viewport found above, but that viewport still has to exist for the
    // computation to get this far.
    if (type == KaDbPlotSettings::kView)
    {
      KaSmartPtr<KaDbSymbolTable> pViews = KaDbSymbolTable::cast(pDb->getViewTableId().openObject(KaDb::kForRead).get());
      const KaDbObjectId viewId = pViews.isNull() ? KaDbObjectId() : pViews->getAt(p->plotViewName());
      pShown = viewId.safeOpenObject(KaDb::kForRead);
    }
    // Null when the shown object is no view record; the display case then asks the installed view
    // access for the size instead.
    const KaSmartPtr<KaDbAbstractViewTableRecord> pRecord = KaDbAbstractViewTableRecord::cast(pShown.get());
    if (model && pRecord.isNull())
      return eNotThatKindOfClass;
    const auto viewAccess = [] {
      const KaDbPlotViewAccess* pAccess = kadbPlotViewAccess();
      if (!pAccess)
        throw KaError(eNotImplementedYet, KaString(L"the plot area needs the view data of viewports, not installed"));
      return pAccess;
    };
    // The box of what the view shows; a view that shows nothing leaves the area empty (model) or skips the
    // computation (paper).
    const auto shownExtents = [&] {
      KaGeExtents3d box;
      if (viewAccess()->extents(pShown.get(), box))
        ordered(box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y);
      else
        area.skip = !model;
    };
    // The target is the eye's origin, so the origin needs no more than the corners in the view's plane.
    switch (type)
    {
    case KaDbPlotSettings::kDisplay:
    case KaDbPlotSettings::kView:
    {
      double width = 0, height = 0;
      if (!pRecord.isNull())
        width = pRecord->width(), height = pRecord->height();
      else if (!viewAccess()->field(pShown.get(), width, height))
        return eNotThatKindOfClass;
      // The view is centred on its target, so a field of 200 x 100 gives corners (-100, -50) and
      // (100, 50).
      ordered(-width / 2, -height / 2, width / 2, height / 2);
      break;
    }
    case KaDbPlotSettings::kWindow:
      ordered(p->m_windowMinX, p->m_windowMinY, p->m_windowMaxX, p->m_windowMaxY);
      break;
    case KaDbPlotSettings::kLimits:
      // The drawing limits lie in the world's XY plane and serve as corners only when the view
      // looks straight along Z; from other directions the extents are used.
      if (model && pRecord->viewDirection().normal().isEqualTo(KaGeVector3d::kZAxis))
        ordered(pDb->getLIMMIN().x, pDb->getLIMMIN().y, pDb->getLIMMAX().x, pDb->getLIMMAX().y);
      else if (model)
        shownExtents();
      break;
    case KaDbPlotSettings::kExtents:
      shownExtents();
      break;
    default:
      area.skip = !model;
      break;
    }
    // The stored scale and origins stay as they were, and the caller still gets eOk.
    if (area.skip)
      return eOk;
    const auto eyeFrame = KaDbLayoutImpl::viewportHooks().eyeFrame;
    if (!eyeFrame)
      throw KaError(eNotImplementedYet, KaString(L"the plot area needs the view data of viewports, not installed"));
    KaGePoint3d target;
    KaGeMatrix3d toEye;
    if (!eyeFrame(pShown.get(), target, toEye))
      return eNotThatKindOfClass;
    // Taken into eye coordinates so that it can be compared with the area's corners, which are
    // given there.
    KaGePoint3d origin = area.fromTarget ? target : KaGePoint3d::kOrigin;
    origin.transformBy(toEye);
    double w = p->m_paperWidth, h = p->m_paperHeight;
    double l = p->m_leftMargin, r = p->m_rightMargin, t = p->m_topMargin, b = p->m_bottomMargin;
    // A turned paper exchanges its sides and its margins follow. ISO A4 (297.00 x 210.00) prints
    // on 282 x 170 upright and on 170 x 282 turned. One mapping serves both 90 and 270 degrees,
    // because only the sums of opposite margins are used below.
    if (p->m_rotation == 1 || p->m_rotation == 3)
    {
      const double oldT = t, oldR = r, oldB = b, oldL = l;
      t = oldR;
      r = oldB;
      b = oldL;
      l = oldT;
      std::swap(w, h);
    }
    const double pw = w - l - r;
    const double ph = h - t - b;
    double scale = (p->m_flags & kStandardScaleBit) ? p->m_stdScale : p->m_customNumerator / p->m_customDenominator;
    const bool inches = p->m_paperUnits == 0;
    if (fit)
    {
      p->m_stdScaleType = 0;
      p->m_flags |= kStandardScaleBit;
      p->m_customNumerator = 1.0;
      double denominator = 1.0;
      // Paper without a printable size keeps the denominator at 1 and avoids a division by zero.
      if (std::fabs(pw) > 1e-10 && std::fabs(ph) > 1e-10)
      {
        // The larger ratio wins so that both directions fit. An area of 2820 x 1000 on 282 x 170
        // gives 10 and about 5.9, so 10 drawing units go to a millimetre; in inches that is 254 to
        // the inch, a scale of 1/254.
        denominator = std::max(std::fabs(area.maxX - area.minX) / pw, std::fabs(area.maxY - area.minY) / ph);
        // An empty area falls back to 1:1, which also keeps the division for m_stdScale valid.
        if (std::fabs(denominator) <= 1e-10)
          denominator = 1.0;
        else if (inches)
          denominator *= 25.4;
      }
      p->m_customDenominator = denominator;
      p->m_stdScale = p->m_customNumerator / p->m_customDenominator;
      scale = p->m_stdScale;
    }
    const double f = inches ? 25.4 : 1.0;
    // The distance from the area's lower left corner to the origin, without the plot scale. With a
    // left edge at -100 and the origin at 0 this is 100, or 2540 when the paper units are inches.
    p->m_imageOriginX = (origin.x - area.minX) * f;
    p->m_imageOriginY = (origin.y - area.minY) * f;
    if (centered)
    {
      // Millimetres of paper per drawing unit, to match the printable size; for inch paper the
      // scale alone would be inches per drawing unit.
      const double s = scale * f;
      // Works out to half the free width, (pw - s * width) / 2: an area 2000 wide at 1:10 covers
      // 200 of 282 mm and is moved in by 41.
      const double offX = s * area.minX - (s * area.minX + s * area.maxX - pw) / 2;
      const double offY = s * area.minY - (s * area.minY + s * area.maxY - ph) / 2;
      const bool swapped = p->m_rotation == 1 || p->m_rotation == 3;
      // The offsets were computed along the turned sides, so for a turned paper they change places
      // before being stored.
      p->m_originX = swapped ? offY : offX;
      p->m_originY = swapped ? offX : offY;
    }
    return eOk;
  }
  catch (const KaError& e)
  {
    // Covers errors thrown by the lambdas above as well as by opening objects for reading or
    // writing, so setters can pass on a plain result.
    return e.code();
  }
  catch (...)
  {
    return eInvalidInput;
  }
}
