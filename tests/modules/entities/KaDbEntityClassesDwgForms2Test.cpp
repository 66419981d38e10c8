#include "KaDb3dSolid.h"
#include "KaDbAuditInfo.h"
#include "KaDbHelix.h"
#include "KaDbHelixImpl.h"
#include "KaDbMentalRayRenderSettings.h"
#include "KaDbModelerGeometryImpl.h"
#include "KaDbRapidRTRenderSettings.h"
#include "KaDbRenderEntry.h"
#include "KaDbRenderEnvironment.h"
#include "KaDbRenderGlobal.h"
#include "KaDbSection.h"
#include "KaDbSectionManager.h"
#include "KaDbSectionSettings.h"
#include "KaDbSubDMesh.h"
#include "KaDbSubDMeshImpl.h"
#include "KaDwgStream.h"
#include "KaEntityClassFixture.h"
#include "KaSampleSection.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The DWG file forms of MESH, HELIX, the section plane and its manager and the render settings: the fields
// DXF gives after the class's marker, in its order, each in the DWG form of its group code; read back whole.
// The modeler data of DWG 2007 and later: the text form with the revision GUID, and what a file of 2013 on
// holds of it (the data itself lives in its data store section).
namespace
{
using DwgForms2 = KaEntityClassDbTest;

// The DWG write a DXF group stands for.
std::string dwgOpOf(int code)
{
  if ((code >= 10 && code <= 18) || (code >= 110 && code <= 112))
    return "3d";
  if ((code >= 40 && code <= 59) || (code >= 140 && code <= 149))
    return "wrDouble";
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179))
    return "wrInt16";
  if (code >= 90 && code <= 99)
    return "wrInt32";
  if (code >= 280 && code <= 289)
    return "wrUInt8";
  if (code >= 290 && code <= 299)
    return "wrBool";
  if (code >= 330 && code <= 339)
    return "wrSoftPointerId";
  if (code >= 340 && code <= 349)
    return "wrHardPointerId";
  if (code >= 350 && code <= 359)
    return "wrSoftOwnershipId";
  if (code >= 360 && code <= 369)
    return "wrHardOwnershipId";
  if (code <= 9 || (code >= 300 && code <= 309))
    return "wrString";
  return "group " + std::to_string(code);
}

struct FormRow
{
  const char* name;
  const wchar_t* marker; // the DXF groups after it are the class's own
  KaDb::DwgVersion first; // the first version that holds the class
  std::function<KaDbObjectPtr()> make;
  std::function<bool(const KaDbObject*, const KaDbObject*)> same;
};

KaDbObjectPtr mesh()
{
  KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
  EXPECT_EQ(p->setMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, {3, 0, 1, 2, 3, 0, 2, 3},
                       {0, 1, 1, 2, 2, 0, 2, 3, 3, 0}, {0, 0, 1.5, 0, 0}, 2),
            eOk);
  KaDbSubDMeshImpl::getImpl(p.get())->m_blendCrease = 1;
  return KaDbObjectPtr(p);
}

KaDbObjectPtr helix()
{
  KaDbHelixPtr p = KaDbHelix::createObject();
  EXPECT_EQ(p->setHelix({1, 2, 3}, {0, 0, 2}, {4, 2, 3}, 3.0, 5.5, 0.25, false, KaDbHelix::kTurns), eOk);
  return KaDbObjectPtr(p);
}


template <class T>
KaDbObjectPtr renderSettings(int code, int n, double real, const wchar_t* text)
{
  KaSmartPtr<T> p = T::createObject();
  p->setDescription(L"Medium");
  KaDbViewStyleLayout::Values v = p->fields();
  if (code == 40)
    v.values[T::layout().find(code, n)].real = real;
  else
    v.values[T::layout().find(code, n)].integer = 5;
  if (text)
    v.values[T::layout().find(1)].text = text;
  EXPECT_EQ(p->setFields(v), eOk);
  return KaDbObjectPtr(p);
}

template <class T>
bool sameFields(const KaDbObject* a, const KaDbObject* b)
{
  const auto *x = static_cast<const T*>(a), *y = static_cast<const T*>(b);
  return x->description() == y->description() && x->fields() == y->fields();
}

// One field of each kind the object has off its default.
template <class T>
KaDbObjectPtr renderObject()
{
  KaSmartPtr<T> p = T::createObject();
  KaDbViewStyleLayout::Values v = p->fields();
  for (std::size_t i = 0; i < T::layout().count(); ++i)
    switch (T::layout().field(i).code)
    {
    case 1: v.values[i].text = KaString().format(L"name %zu", i); break;
    case 40: v.values[i].real = 0.5 + static_cast<double>(i); break;
    case 290: v.values[i].integer = 1; break;
    default: v.values[i].integer = static_cast<KaInt64>(i + 1); break;
    }
  EXPECT_EQ(p->setFields(v), eOk);
  return KaDbObjectPtr(p);
}

const FormRow kRows[] = {
    {"MESH", L"AcDbSubDMesh", KaDb::kDHL_2010, mesh,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbSubDMesh*>(a), *y = static_cast<const KaDbSubDMesh*>(b);
       return x->vertices() == y->vertices() && x->faceList() == y->faceList() && x->edgeList() == y->edgeList() &&
              x->creases() == y->creases() && x->subdivisionLevel() == y->subdivisionLevel() &&
              KaDbSubDMeshImpl::getImpl(x)->m_blendCrease == KaDbSubDMeshImpl::getImpl(y)->m_blendCrease;
     }},
    {"HELIX", L"AcDbHelix", KaDb::kDHL_2007, helix,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbHelix*>(a), *y = static_cast<const KaDbHelix*>(b);
       return x->axisPoint() == y->axisPoint() && x->axisVector() == y->axisVector() &&
              x->startPoint() == y->startPoint() && x->baseRadius() == y->baseRadius() && x->turns() == y->turns() &&
              x->turnHeight() == y->turnHeight() && x->isRightHanded() == y->isRightHanded() &&
              x->constrain() == y->constrain() && x->controlPoints() == y->controlPoints();
     }},
    {"SECTIONOBJECT", L"AcDbSection", KaDb::kDHL_2007, kaSampleSection,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbSection*>(a), *y = static_cast<const KaDbSection*>(b);
       return x->name() == y->name() && x->state() == y->state() && x->flags() == y->flags() &&
              x->verticalDirection() == y->verticalDirection() && x->topHeight() == y->topHeight() &&
              x->bottomHeight() == y->bottomHeight() && x->indicatorTransparency() == y->indicatorTransparency() &&
              x->indicatorFillColor() == y->indicatorFillColor() && x->vertices() == y->vertices() &&
              x->backLineVertices() == y->backLineVertices();
     }},
    {"SECTIONMANAGER", L"AcDbSectionManager", KaDb::kDHL_2007,
     [] {
       KaDbSectionManagerPtr p = KaDbSectionManager::createObject();
       p->setRequiresFullUpdate(true);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       return static_cast<const KaDbSectionManager*>(a)->requiresFullUpdate() ==
              static_cast<const KaDbSectionManager*>(b)->requiresFullUpdate();
     }},
    {"MENTALRAYRENDERSETTINGS", L"AcDbRenderSettings", KaDb::kDHL_2007,
     [] { return renderSettings<KaDbMentalRayRenderSettings>(40, 0, 3.0, L"a.mi"); },
     sameFields<KaDbMentalRayRenderSettings>},
    {"RAPIDRTRENDERSETTINGS", L"AcDbRenderSettings", KaDb::kDHL_2013,
     [] { return renderSettings<KaDbRapidRTRenderSettings>(90, 1, 0.0, nullptr); },
     sameFields<KaDbRapidRTRenderSettings>},
    {"RENDERGLOBAL", L"AcDbRenderGlobal", KaDb::kDHL_2007, renderObject<KaDbRenderGlobal>, sameFields<KaDbRenderGlobal>},
    {"RENDERENVIRONMENT", L"AcDbRenderEnvironment", KaDb::kDHL_2007, renderObject<KaDbRenderEnvironment>,
     sameFields<KaDbRenderEnvironment>},
    {"RENDERENTRY", L"AcDbRenderEntry", KaDb::kDHL_2007, renderObject<KaDbRenderEntry>, sameFields<KaDbRenderEntry>},
};

std::vector<KaDb::DwgVersion> versionsFrom(KaDb::DwgVersion first)
{
  std::vector<KaDb::DwgVersion> out;
  for (KaDb::DwgVersion v : kaFileVersions())
    if (v >= first)
      out.push_back(v);
  return out;
}

// Groups of a 16-bit code whose DWG form is a bit (a whole MESH read by LibreDWG shows it).
struct BitGroup
{
  const wchar_t* marker;
  int code;
};
constexpr BitGroup kBitGroups[] = {{L"AcDbSubDMesh", 72}};

// The DWG writes the class's own DXF groups stand for; a colour as KaCmColor files it.
std::vector<std::string> expectedOps(const KaMemoryDxfFiler& dxf, const wchar_t* marker, KaDb::DwgVersion version)
{
  std::vector<std::string> out;
  bool own = false;
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
  {
    const auto& g = dxf.groups[i];
    if (g.code == 100)
    {
      own = own || g.text == KaString(marker);
      continue;
    }
    if (!own)
      continue;
    if (g.code == 62 || g.code == 63)
    {
      KaCmColor color;
      color.setColorIndex(static_cast<KaUInt16>(g.integer));
      if (i + 1 < dxf.groups.size() && (dxf.groups[i + 1].code == 411 || dxf.groups[i + 1].code == 420))
      {
        const auto rgb = static_cast<KaUInt32>(dxf.groups[++i].integer);
        color.setRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
      }
      KaMemoryDwgFiler colorOps;
      colorOps.setVersion(version);
      colorOps.setFilerType(KaDb::kFileFiler);
      color.dwgOut(&colorOps);
      out.insert(out.end(), colorOps.log.begin(), colorOps.log.end());
      continue;
    }
    const bool bit = std::any_of(std::begin(kBitGroups), std::end(kBitGroups), [&](const BitGroup& b) {
      return b.code == g.code && KaString(b.marker) == KaString(marker);
    });
    out.push_back(bit ? std::string("wrBool") : dwgOpOf(g.code));
  }
  return out;
}
} // namespace

// Every version that holds the class: the DWG file form gives the object back whole and read to its end (with
// the copy filer and DXF); written, it is the field list of DXF after the class's marker in DXF's order.
TEST_F(DwgForms2, FileFormIsTheDxfFieldListAndRoundTrips)
{
  for (const FormRow& row : kRows)
  {
    kaExpectRoundTrip({row.name, row.make, row.same}, versionsFrom(row.first), true);
    for (KaDb::DwgVersion version : versionsFrom(row.first))
    {
      KaDbObjectPtr p = row.make();
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      p->dxfOutFields(&dxf);
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(KaDb::kFileFiler);
      p->dwgOutFields(&dwg);
      const std::vector<std::string> want = expectedOps(dxf, row.marker, version);
      ASSERT_GE(dwg.log.size(), want.size()) << row.name;
      std::vector<std::string> tail(dwg.log.end() - static_cast<std::ptrdiff_t>(want.size()), dwg.log.end());
      for (std::string& op : tail)
        if (op == "wrPoint3d" || op == "wrVector3d")
          op = "3d";
      EXPECT_EQ(tail, want) << row.name << " " << version;
    }
  }
}

// A file counts a mesh's edges in pairs and ends with the overridden sub-entities: a lone edge index is refused
// on writing, overrides are not modelled (the object stays carried as read).
TEST_F(DwgForms2, MeshEdgesInPairsAndOverridesCarried)
{
  KaDbObjectPtr p = mesh();
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  ASSERT_GE(dwg.bytes().size(), sizeof(KaInt32));
  std::vector<KaUInt8> bytes = dwg.bytes();
  const KaInt32 one = 1;
  std::memcpy(bytes.data() + bytes.size() - sizeof one, &one, sizeof one);
  KaMemoryDwgFiler overridden;
  overridden.setVersion(KaDb::kDHL_2018);
  overridden.setFilerType(KaDb::kFileFiler);
  overridden.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  overridden.rewind();
  EXPECT_EQ(KaDbObjectPtr(KaDbSubDMesh::desc()->create())->dwgInFields(&overridden), eMakeMeProxy);

  KaDbSubDMeshImpl::getImpl(static_cast<KaDbSubDMesh*>(p.get()))->m_edges.push_back(1);
  KaMemoryDwgFiler odd;
  odd.setVersion(KaDb::kDHL_2018);
  odd.setFilerType(KaDb::kFileFiler);
  EXPECT_THROW(p->dwgOutFields(&odd), KaError);
}

// A file's helix constraint is one byte; one that names no constraint is repaired by the audit.
TEST_F(DwgForms2, HelixConstraintByteAndAudit)
{
  KaDbObjectPtr p = helix();
  KaDbAuditInfo before;
  KaDbHelixImpl::getImpl(static_cast<KaDbHelix*>(p.get()))->audit(&before);
  KaDbHelixImpl::getImpl(static_cast<KaDbHelix*>(p.get()))->m_constrain = 7;
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  EXPECT_EQ(dwg.log.back(), "wrUInt8");
  KaDbObjectPtr q(KaDbHelix::desc()->create());
  dwg.rewind();
  ASSERT_EQ(q->dwgInFields(&dwg), eOk);
  EXPECT_EQ(static_cast<KaDbHelix*>(q.get())->constrain(), 7);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  KaDbHelixImpl::getImpl(static_cast<KaDbHelix*>(q.get()))->audit(&audit);
  EXPECT_EQ(audit.numErrors(), before.numErrors() + 1);
  EXPECT_EQ(static_cast<KaDbHelix*>(q.get())->constrain(), KaDbHelix::kTurnHeight);
}

namespace
{
KaBitBinaryData bitsOfHex(const char* hex, KaUInt64 bitSize)
{
  KaBitBinaryData bits;
  bits.setBitSize(bitSize);
  for (std::size_t i = 0; i < bits.size(); ++i)
    bits.asArrayPtr()[i] = static_cast<KaUInt8>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
  return bits;
}

// A 3DSOLID's and a REGION's modeler part of a 2018 corpus drawing (example_2018.dwg, handles 2E1 and 176): the
// wireframe's point, 4 isolines, then the GUID its DXF twin names (none for the region).
const char kSolid2018[] = "ce683bbe9ba42a94014030d6e75c532d0003000000000000404135a00787abe1f88c24255f778a5a3d00fda3c0";
const char kRegion2018[] = "c7ca88ac92f72b4c02000429ec430e79024135950000000000000000" "40";
} // namespace

TEST_F(DwgForms2, Modeler2018KeepsItsGuidAndNamesTheDataStore)
{
  struct Case
  {
    const char* hex;
    KaUInt64 bits;
    bool hasGuid;
    const wchar_t* guid;
  };
  const Case cases[] = {{kSolid2018, 355, true, L"{7cf5f000-46fc-4a48-beef-14b47a01fb47}"},
                        {kRegion2018, 227, false, L"{00000000-0000-0000-0000-000000000000}"}};
  for (const Case& c : cases)
  {
    KaDb3dSolidPtr p = KaDb3dSolid::createObject();
    KaDbModelerGeometryImpl* pImpl = KaDbModelerGeometryImpl::getImpl(p.get());
    pImpl->m_dwgBits = bitsOfHex(c.hex, c.bits);
    pImpl->m_dwgVersion = KaDb::kDHL_2018;
    EXPECT_FALSE(pImpl->textFromDwgBits());
    EXPECT_TRUE(pImpl->m_dataInDataStore);
    EXPECT_EQ(pImpl->m_hasGuid, c.hasGuid);
    EXPECT_EQ(pImpl->m_guid, KaString(c.guid));
    // Written back to 2013 and 2018 as read; 2010 would need the data itself.
    for (KaDb::DwgVersion version : {KaDb::kDHL_2013, KaDb::kDHL_2018, KaDb::kDHL_2010})
    {
      KaBinaryData data;
      KaStaticRxObject<KaFileDwgStream> out;
      out.version = version;
      out.openW(&data);
      if (version == KaDb::kDHL_2010)
      {
        EXPECT_THROW(pImpl->dwgOutData(&out), KaError);
        continue;
      }
      pImpl->dwgOutData(&out);
      EXPECT_EQ(out.tell(), c.bits);
    }
  }
  // Bits of another form stay as read, with nothing made of them.
  KaDb3dSolidPtr p = KaDb3dSolid::createObject();
  KaDbModelerGeometryImpl* pImpl = KaDbModelerGeometryImpl::getImpl(p.get());
  pImpl->m_dwgBits = bitsOfHex(kSolid2018, 100);
  pImpl->m_dwgVersion = KaDb::kDHL_2018;
  EXPECT_FALSE(pImpl->textFromDwgBits());
  EXPECT_FALSE(pImpl->m_dataInDataStore);
  EXPECT_FALSE(pImpl->m_hasGuid);
}

// 2007 and 2010 hold the text form as older files do, then the revision GUID: both come back; a GUID that is
// none is refused rather than written as another.
TEST_F(DwgForms2, ModelerTextFormOf2007KeepsTheGuid)
{
  const std::vector<std::pair<KaInt16, KaString>> text = {{1, L"noi mi n o"}, {1, L"=0;& {rn {n {rn {rn |"}};
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2010})
  {
    KaDb3dSolidPtr p = KaDb3dSolid::createObject();
    ASSERT_EQ(p->setModelerText(1, text), eOk);
    KaDbModelerGeometryImpl* pImpl = KaDbModelerGeometryImpl::getImpl(p.get());
    pImpl->m_hasGuid = true;
    pImpl->m_guid = L"{4947ebc7-d030-324c-a853-307cea64983a}";
    KaBinaryData data;
    KaStaticRxObject<KaFileDwgStream> out;
    out.version = version;
    out.openW(&data);
    pImpl->dwgOutData(&out);
    out.close();
    KaStaticRxObject<KaFileDwgStream> in;
    in.version = version;
    in.openR(&data);
    KaDb3dSolidPtr q = KaDb3dSolid::createObject();
    KaDbModelerGeometryImpl* pRead = KaDbModelerGeometryImpl::getImpl(q.get());
    ASSERT_EQ(pRead->dwgInData(&in), eOk);
    EXPECT_EQ(pRead->m_text, text) << version;
    EXPECT_TRUE(pRead->m_hasGuid) << version;
    EXPECT_EQ(pRead->m_guid, pImpl->m_guid) << version;
    EXPECT_FALSE(pRead->m_dataInDataStore);

    pImpl->m_guid = L"{4947ebc7-d030-324c-a853-307cea64983}";
    KaBinaryData bad;
    KaStaticRxObject<KaFileDwgStream> badOut;
    badOut.version = version;
    badOut.openW(&bad);
    EXPECT_THROW(pImpl->dwgOutData(&badOut), KaError) << version;
  }
}

// As the reference gives a render environment: the groups after its one marker in order; groups in another order
// leave it carried.
TEST_F(DwgForms2, RenderEnvironmentReadsTheFilesGroups)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbRenderEnvironment"));
  dxf.wrInt32(90, 1);
  dxf.wrBool(290, true);
  dxf.wrBool(290, false);
  for (int c : {128, 64, 32})
    dxf.wrInt16(280, static_cast<KaInt16>(c));
  for (double d : {0.0, 100.0, 0.5, 80.0})
    dxf.wrDouble(40, d, -1);
  dxf.wrBool(290, false);
  dxf.wrString(1, KaString(L""));
  KaDbRenderEnvironmentPtr p = KaDbRenderEnvironment::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  const KaDbViewStyleLayout::Values v = p->fields();
  EXPECT_EQ(v.values[KaDbRenderEnvironment::layout().find(280, 1)].integer, 64);
  EXPECT_EQ(v.values[KaDbRenderEnvironment::layout().find(40, 3)].real, 80.0);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  ASSERT_EQ(out.groups.size(), dxf.groups.size());
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[i].code, dxf.groups[i].code) << i;

  KaMemoryDxfFiler other;
  other.setVersion(KaDb::kDHL_2018);
  other.wrSubclassMarker(KaString(L"AcDbRenderEnvironment"));
  other.wrInt32(90, 1);
  other.wrDouble(40, 1.0, -1);
  KaResult res = eOk;
  try
  {
    res = KaDbRenderEnvironment::createObject()->dxfInFields(&other);
  }
  catch (const KaError& e)
  {
    res = e.code();
  }
  EXPECT_EQ(res, eNotImplementedYet);
}

namespace
{
// Section settings as the reference gives their runs: one type with one geometry.
KaResBufPtr settingsRuns()
{
  std::vector<KaResBufPtr> groups = {KaResBuf::newRb(90, KaInt32(1)), KaResBuf::newRb(91, KaInt32(1)),
                                     KaResBuf::newRb(1, L"SectionTypeSettings"), KaResBuf::newRb(90, KaInt32(1)),
                                     KaResBuf::newRb(91, KaInt32(3)), KaResBuf::newRb(92, KaInt32(0)),
                                     KaResBuf::newRb(331, KaDbObjectId()), KaResBuf::newRb(1, L"cut.dwg"),
                                     KaResBuf::newRb(93, KaInt32(1)), KaResBuf::newRb(2, L"SectionGeometrySettings")};
  const std::vector<KaResBufPtr> geometry = {
      KaResBuf::newRb(90, KaInt32(2)),  KaResBuf::newRb(91, KaInt32(1)),  KaResBuf::newRb(92, KaInt32(0)),
      KaResBuf::newRb(63, KaInt16(5)),  KaResBuf::newRb(8, L"Cut"),       KaResBuf::newRb(6, L"ByLayer"),
      KaResBuf::newRb(40, 1.5),         KaResBuf::newRb(1, L""),          KaResBuf::newRb(370, KaInt16(-1)),
      KaResBuf::newRb(70, KaInt16(10)), KaResBuf::newRb(71, KaInt16(20)), KaResBuf::newRb(72, KaInt16(1)),
      KaResBuf::newRb(2, L"ANSI31"),    KaResBuf::newRb(41, 0.5),         KaResBuf::newRb(42, 2.0),
      KaResBuf::newRb(43, 1.0)};
  groups.insert(groups.end(), geometry.begin(), geometry.end());
  groups.push_back(KaResBuf::newRb(3, L"SectionGeometrySettingsEnd"));
  groups.push_back(KaResBuf::newRb(3, L"SectionTypeSettingsEnd"));
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    groups[i]->setNext(groups[i + 1].get());
  return groups.front();
}
} // namespace

// A DWG file holds the runs' fields without the names that open and close them; read back, the runs are whole.
// Groups of another shape are refused for a file (the object is left out of a DWG save, named).
TEST_F(DwgForms2, SectionSettingsRunsThroughTheFileForm)
{
  KaDbSectionSettingsPtr p = KaDbSectionSettings::createObject();
  ASSERT_EQ(p->setData(settingsRuns().get()), eOk);
  for (KaDb::DwgVersion version : versionsFrom(KaDb::kDHL_2007))
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    dwg.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&dwg);
    KaDbSectionSettingsPtr q = KaDbSectionSettings::createObject();
    dwg.rewind();
    ASSERT_EQ(q->dwgInFields(&dwg), eOk) << version;
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
    EXPECT_TRUE(kadbCompareRbChains(p->data().get(), q->data().get())) << version;
    // The four names are not written.
    EXPECT_EQ(std::count(dwg.log.begin(), dwg.log.end(), std::string("wrString")), 5) << version;
  }
  ASSERT_EQ(p->setData(KaResBuf::newRb(90, KaInt32(1)).get()), eOk);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kFileFiler);
  EXPECT_THROW(p->dwgOutFields(&dwg), KaError);
}
