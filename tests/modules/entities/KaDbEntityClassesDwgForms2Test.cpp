#include "KaDbAuditInfo.h"
#include "KaDbHelix.h"
#include "KaDbHelixImpl.h"
#include "KaDbMentalRayRenderSettings.h"
#include "KaDbRapidRTRenderSettings.h"
#include "KaDbSection.h"
#include "KaDbSectionManager.h"
#include "KaDbSubDMesh.h"
#include "KaDbSubDMeshImpl.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The DWG file forms of MESH, HELIX, the section plane and its manager and the render settings: the fields
// DXF gives after the class's marker, in its order, each in the DWG form of its group code; read back whole.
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
  return KaDbObjectPtr(p);
}

KaDbObjectPtr helix()
{
  KaDbHelixPtr p = KaDbHelix::createObject();
  EXPECT_EQ(p->setHelix({1, 2, 3}, {0, 0, 2}, {4, 2, 3}, 3.0, 5.5, 0.25, false, KaDbHelix::kTurns), eOk);
  return KaDbObjectPtr(p);
}

KaDbObjectPtr section()
{
  KaDbSectionPtr p = KaDbSection::createObject();
  p->setName(L"A-A");
  p->setState(2);
  p->setFlags(1);
  EXPECT_EQ(p->setVerticalDirection({0, 0, 2}), eOk);
  EXPECT_EQ(p->setHeights(5.5, 1.25), eOk);
  EXPECT_EQ(p->setIndicatorTransparency(40), eOk);
  KaCmColor c;
  c.setRGB(10, 20, 30);
  p->setIndicatorFillColor(c);
  EXPECT_EQ(p->setVertices({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}), eOk);
  EXPECT_EQ(p->setBackLineVertices({{0, 8, 0}, {10, 8, 0}}), eOk);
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

const FormRow kRows[] = {
    {"MESH", L"AcDbSubDMesh", KaDb::kDHL_2010, mesh,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbSubDMesh*>(a), *y = static_cast<const KaDbSubDMesh*>(b);
       return x->vertices() == y->vertices() && x->faceList() == y->faceList() && x->edgeList() == y->edgeList() &&
              x->creases() == y->creases() && x->subdivisionLevel() == y->subdivisionLevel();
     }},
    {"HELIX", L"AcDbHelix", KaDb::kDHL_2007, helix,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbHelix*>(a), *y = static_cast<const KaDbHelix*>(b);
       return x->axisPoint() == y->axisPoint() && x->axisVector() == y->axisVector() &&
              x->startPoint() == y->startPoint() && x->baseRadius() == y->baseRadius() && x->turns() == y->turns() &&
              x->turnHeight() == y->turnHeight() && x->isRightHanded() == y->isRightHanded() &&
              x->constrain() == y->constrain() && x->controlPoints() == y->controlPoints();
     }},
    {"SECTIONOBJECT", L"AcDbSection", KaDb::kDHL_2007, section,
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
};

std::vector<KaDb::DwgVersion> versionsFrom(KaDb::DwgVersion first)
{
  std::vector<KaDb::DwgVersion> out;
  for (KaDb::DwgVersion v : kaFileVersions())
    if (v >= first)
      out.push_back(v);
  return out;
}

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
    out.push_back(dwgOpOf(g.code));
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
