/*
 * Keeps section settings as a flat list of groups in DXF order, markers included, and files that
 * list in three ways. DXF reads and writes the groups as they come. A DWG file gets a form without
 * markers, which dwgOutFile checks against the expected nesting and dwgInFile expands back into
 * the same kind of list. Other DWG filers take a count and the plain buffers. The nesting is not
 * checked before a DWG file is written, so groups from DXF or setData may be refused there.
 */
#include "KaDbSectionSettings.h"
#include "KaDbSectionSettingsImpl.h"

#include "KaCmColor.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaResBufFiling.h"

namespace
{
// A DWG file holds the fields of DXF in its order without the names that open and close each run: the section
// type and the runs of each type (type, flags, sources, destination block and file, then the runs of each
// geometry), counted as DXF counts them. Groups of another shape have no DWG form here.
constexpr int kGeometryFields[] = {90, 91, 92, 63, 8, 6, 40, 1, 370, 70, 71, 72, 2, 41, 42, 43};
// These four names are compared on writing and put back on reading, so both directions must use
// the same text.
constexpr wchar_t kTypeBegin[] = L"SectionTypeSettings";
constexpr wchar_t kTypeEnd[] = L"SectionTypeSettingsEnd";
constexpr wchar_t kGeometryBegin[] = L"SectionGeometrySettings";
constexpr wchar_t kGeometryEnd[] = L"SectionGeometrySettingsEnd";

// Leaves by exception, so the lambdas of dwgOutFile need no result to pass back through the nested
// loops.
[[noreturn]] void noFileForm(const wchar_t* why)
{
  throw KaError(eNotImplementedYet, KaString(L"the DWG file form of section settings whose groups ") + why);
}

// The group code alone picks the DWG type, and rdField must make the same choice or the stream
// goes out of step. Codes outside the tested ranges, such as 1, 2, 6 and 8, go as strings.
void wrField(KaDbDwgFiler* pFiler, const KaResBuf& rb)
{
  const int code = rb.restype();
  if (code == 63)
  {
    // DWG takes a whole colour value here, so the 16-bit index of the group is wrapped in one.
    KaCmColor color;
    color.setColorIndex(static_cast<KaUInt16>(rb.getInt16()));
    color.dwgOut(pFiler);
  }
  else if (code >= 90 && code <= 99)
    pFiler->wrInt32(rb.getInt32());
  else if (code >= 40 && code <= 49)
    pFiler->wrDouble(rb.getDouble());
  else if ((code >= 70 && code <= 79) || code == 370)
    pFiler->wrInt16(rb.getInt16());
  else if (code == 330 || code == 331)
    pFiler->wrSoftPointerId(rb.getObjectId(pFiler->database()));
  else
    pFiler->wrString(rb.getString());
}

KaResBufPtr rdField(KaDbDwgFiler* pFiler, int code)
{
  if (code == 63)
  {
    KaCmColor color;
    color.dwgIn(pFiler);
    // The group has room for the colour index alone, so that is what is kept of the colour read.
    return KaResBuf::newRb(63, static_cast<KaInt16>(color.colorIndex()));
  }
  if (code >= 90 && code <= 99)
    return KaResBuf::newRb(code, pFiler->rdInt32());
  if (code >= 40 && code <= 49)
    return KaResBuf::newRb(code, pFiler->rdDouble());
  if ((code >= 70 && code <= 79) || code == 370)
    return KaResBuf::newRb(code, pFiler->rdInt16());
  if (code == 330 || code == 331)
    return KaResBuf::newRb(code, pFiler->rdSoftPointerId());
  return KaResBuf::newRb(code, pFiler->rdString());
}

// Walks the list once, checking the code of each group before writing it. One type with one source
// and one geometry takes 29 groups: 90 and 91, nine groups for the type with its two markers, and
// 18 for the geometry (16 fields and two markers). The four markers are checked but not written,
// which leaves 25 fields in the file. An empty list is refused at the first 90.
void dwgOutFile(const std::vector<KaResBufPtr>& data, KaDbDwgFiler* pFiler)
{
  std::size_t at = 0;
  // Hands out the group at the cursor and steps past it; a wrong code or the end of the list
  // throws, so no caller reads beyond the last group.
  auto next = [&](int code) -> const KaResBuf& {
    if (at >= data.size() || data[at]->restype() != code)
      noFileForm(L"are not the runs of types and geometries");
    return *data[at++];
  };
  // Writes the count and returns it, so the loop that follows runs exactly as often as the file
  // will say.
  auto count = [&](int code) {
    const KaResBuf& rb = next(code);
    if (rb.getInt32() < 0)
      noFileForm(L"give a negative count");
    wrField(pFiler, rb);
    return rb.getInt32();
  };
  // Checks the name and writes nothing, since the DWG form has no markers.
  auto marker = [&](int code, const wchar_t* name) {
    if (next(code).getString() != KaString(name))
      noFileForm(L"are not the runs of types and geometries");
  };
  wrField(pFiler, next(90));
  const KaInt32 types = count(91);
  for (KaInt32 t = 0; t < types; ++t)
  {
    marker(1, kTypeBegin);
    wrField(pFiler, next(90));
    wrField(pFiler, next(91));
    const KaInt32 sources = count(92);
    for (KaInt32 i = 0; i < sources; ++i)
      wrField(pFiler, next(330));
    wrField(pFiler, next(331));
    wrField(pFiler, next(1));
    const KaInt32 geometries = count(93);
    for (KaInt32 g = 0; g < geometries; ++g)
    {
      marker(2, kGeometryBegin);
      for (int code : kGeometryFields)
        wrField(pFiler, next(code));
      marker(3, kGeometryEnd);
    }
    marker(3, kTypeEnd);
  }
  // Groups left over would be lost without notice in the file, so they are refused too.
  if (at != data.size())
    noFileForm(L"go on after the runs");
}

// The counterpart of dwgOutFile: it reads the fields in the same order and puts the markers back,
// so the list has the shape that DXF output and a later DWG save need.
void dwgInFile(std::vector<KaResBufPtr>& data, KaDbDwgFiler* pFiler)
{
  data.clear();
  // Returns the value for codes 90 to 99, so that counted can use it, and 0 for the others, whose
  // buffers hold no 32-bit integer.
  auto add = [&](int code) {
    data.push_back(rdField(pFiler, code));
    return data.back()->restype() >= 90 && data.back()->restype() <= 99 ? data.back()->getInt32() : 0;
  };
  // A negative count throws rather than passing for an empty run, because the fields after it
  // could not be placed.
  auto counted = [&](int code) {
    const KaInt32 n = add(code);
    if (n < 0)
      throw KaError(eInvalidInput, KaString(L"SECTIONSETTINGS count"));
    return n;
  };
  add(90);
  const KaInt32 types = counted(91);
  for (KaInt32 t = 0; t < types; ++t)
  {
    data.push_back(KaResBuf::newRb(1, kTypeBegin));
    add(90);
    add(91);
    const KaInt32 sources = counted(92);
    for (KaInt32 i = 0; i < sources; ++i)
      add(330);
    add(331);
    add(1);
    const KaInt32 geometries = counted(93);
    for (KaInt32 g = 0; g < geometries; ++g)
    {
      data.push_back(KaResBuf::newRb(2, kGeometryBegin));
      for (int code : kGeometryFields)
        add(code);
      data.push_back(KaResBuf::newRb(3, kGeometryEnd));
    }
    data.push_back(KaResBuf::newRb(3, kTypeEnd));
  }
}

KaResult dwgInData(KaDbSectionSettings* pSettings, KaDbDwgFiler* pFiler)
{
  KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  // Must take the same branch as dwgOutData for the same kind of filer, because the two layouts
  // differ from the first fields on.
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    dwgInFile(p->m_data, pFiler);
    return eOk;
  }
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    return eMakeMeProxy;
  // Comes after the count is checked, so a negative count leaves the earlier groups as they were.
  p->m_data.clear();
  for (KaInt32 i = 0; i < n; ++i)
    p->m_data.push_back(readResBuf(pFiler));
  return eOk;
}

void dwgOutData(const KaDbSectionSettings* pSettings, KaDbDwgFiler* pFiler)
{
  const KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    dwgOutFile(p->m_data, pFiler);
    return;
  }
  // Carries the groups without looking at their nesting, so these filers also take lists that
  // dwgOutFile would refuse.
  pFiler->wrInt32(static_cast<KaInt32>(p->m_data.size()));
  for (const KaResBufPtr& rb : p->m_data)
    writeResBuf(pFiler, rb.get());
}

// Read on from the marker to the end of the object: the runs repeat codes and nest.
KaResult dxfInData(KaDbSectionSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  p->m_data.clear();
  // Stops ahead of extended data, which is not part of the settings and must stay unread here.
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    KaResBufPtr rb = pFiler->nextRb();
    if (rb.isNull())
      break;
    // Each buffer stands alone in the list; the vector gives the order, and a link left in place
    // would be a second one.
    rb->setNext(nullptr);
    p->m_data.push_back(rb);
  }
  return eOk;
}

void dxfOutData(const KaDbSectionSettings* pSettings, KaDbDxfFiler* pFiler)
{
  for (const KaResBufPtr& rb : KaDbSectionSettingsImpl::getImpl(pSettings)->m_data)
    pFiler->writeRb(rb.get());
}
} // namespace

template <>
struct KaDbClassDescription<KaDbSectionSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbSectionSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbSectionSettings"),
                 kaCustom<KaDbSectionSettings>("settings", dwgInData, dwgOutData, dxfInData, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSectionSettings, KaDbObject, L"AcDbSectionSettings", L"SECTIONSETTINGS",
                                   KaDb::kDHL_2007, 0, 1025, L"ObjectDBX Classes", 0)

KaDbSectionSettings::KaDbSectionSettings() : KaDbObject(new KaDbSectionSettingsImpl)
{
}

KaDbSectionSettingsImpl* KaDbSectionSettingsImpl::getImpl(const KaDbSectionSettings* pObject)
{
  return static_cast<KaDbSectionSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSectionSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSectionSettings>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbSectionSettings::currentSectionType() const
{
  assertReadEnabled();
  const auto& data = KaDbSectionSettingsImpl::getImpl(this)->m_data;
  // The section type is the leading 90 of the list, not a field of its own: a first group of 90 =
  // 2 gives 2, while an empty list or another first code gives 0.
  return !data.empty() && data.front()->restype() == 90 ? data.front()->getInt32() : 0;
}

KaResBufPtr KaDbSectionSettings::data() const
{
  assertReadEnabled();
  // The stored buffers are not linked to each other, so a chain has to be built for the caller.
  return kaKeptGroupsChain(KaDbSectionSettingsImpl::getImpl(this)->m_data);
}

KaResult KaDbSectionSettings::setData(const KaResBuf* pChain)
{
  // The chain is converted into a local list first, so a refused one leaves the object unchanged
  // and not even asked for write access.
  std::vector<KaResBufPtr> data;
  if (const KaResult result = kaKeptGroupsFromChain(pChain, data); result != eOk)
    return result;
  assertWriteEnabled();
  KaDbSectionSettingsImpl::getImpl(this)->m_data = std::move(data);
  return eOk;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbSectionSettings)
