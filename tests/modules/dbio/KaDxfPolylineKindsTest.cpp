// The kinds of POLYLINE and VERTEX share their DXF names: the reader makes each of the class its last
// subclass marker names (the flags give it in files without markers), and a polyline's vertices and
// SEQEND join its list in file order.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"
#include "KaDxfR12Form.h"
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaDbObjectImpl.h"
#include "KaEntityContainer.h"
#include "KaDbDatabaseFiling.h"
#include "KaHandleTree.h"
#include "KaDbStub.h"

#include <algorithm>

namespace
{
// Two polylines, each vertex naming its owner in group 330 and its kind in its last marker.
// Polyline 30 is 3D, with vertices 31 and 32 and SEQEND 33; polyline 40 is a polyface mesh with
// vertices 41 to 43, face record 44 and SEQEND 45. The numbers are hexadecimal handles, and the
// test below looks its objects up by them.
const std::string k2018 = kaDxfItems(
    "0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;0|ENDSEC;"
    "0|SECTION;2|ENTITIES;"
    "0|POLYLINE;5|30;100|AcDbEntity;8|0;100|AcDb3dPolyline;66|1;10|0.0;20|0.0;30|0.0;70|8;"
    "0|VERTEX;5|31;330|30;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb3dPolylineVertex;10|1.0;20|2.0;30|3.0;70|32;"
    "0|VERTEX;5|32;330|30;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb3dPolylineVertex;10|4.0;20|5.0;30|6.0;70|32;"
    "0|SEQEND;5|33;330|30;100|AcDbEntity;8|0;"
    "0|POLYLINE;5|40;100|AcDbEntity;8|0;100|AcDbPolyFaceMesh;66|1;10|0.0;20|0.0;30|0.0;70|64;71|3;72|1;"
    "0|VERTEX;5|41;330|40;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDbPolyFaceMeshVertex;10|0.0;20|0.0;30|0.0;70|192;"
    "0|VERTEX;5|42;330|40;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDbPolyFaceMeshVertex;10|1.0;20|0.0;30|0.0;70|192;"
    "0|VERTEX;5|43;330|40;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDbPolyFaceMeshVertex;10|0.0;20|1.0;30|0.0;70|192;"
    "0|VERTEX;5|44;330|40;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDbFaceRecord;10|0.0;20|0.0;30|0.0;70|128;71|1;72|2;73|-3;"
    "0|SEQEND;5|45;330|40;100|AcDbEntity;8|0;"
    "0|ENDSEC;0|EOF");
} // namespace

// The entity module is loaded before each test and unloaded after it. The flag test further down
// uses plain TEST instead, because it needs neither a database nor the module.
class DxfPolylineKinds : public KaDxfTestCore
{
protected:
  // A fatal failure here keeps the test body from running, so no test goes on without the module.
  void SetUp() override
  {
    KaDxfTestCore::SetUp();
    ASSERT_NE(KaDbEntitiesModule::load(), nullptr);
  }
  // Undoes SetUp in reverse order. The body's local database pointers are gone by the time this
  // runs, so the test holds no drawing of its own when the module is unloaded.
  void TearDown() override
  {
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    KaDxfTestCore::TearDown();
  }
};

TEST_F(DxfPolylineKinds, EachKindIsReadThroughItsClassAndOwnsItsVertices)
{
  KaDbDatabasePtr pDb = readBytes(k2018);
  // Compares class names, because the DXF name is the same for each kind of VERTEX. A handle that
  // opens nothing gives an empty string, which fails the comparison instead of crashing the test.
  auto className = [&](KaUInt64 handle) {
    KaDbObjectPtr p = pDb->getKaDbObjectId(KaDbHandle(handle)).openObject(KaDb::kForRead);
    return p.isNull() ? KaString() : p->isA()->name();
  };
  const std::pair<KaUInt64, const wchar_t*> kinds[] = {{0x30, L"AcDb3dPolyline"},       {0x31, L"AcDb3dPolylineVertex"},
                                                       {0x40, L"AcDbPolyFaceMesh"},     {0x41, L"AcDbPolyFaceMeshVertex"},
                                                       {0x44, L"AcDbFaceRecord"}};
  for (const auto& [handle, name] : kinds)
    EXPECT_EQ(className(handle), KaString(name)) << std::hex << handle;
  // The list: the vertices in file order, then the SEQEND.
  const std::pair<KaUInt64, std::vector<KaUInt64>> lists[] = {{0x30, {0x31, 0x32, 0x33}},
                                                              {0x40, {0x41, 0x42, 0x43, 0x44, 0x45}}};
  for (const auto& [owner, expected] : lists)
  {
    KaDbObjectPtr pOwner = pDb->getKaDbObjectId(KaDbHandle(owner)).openObject(KaDb::kForRead);
    ASSERT_FALSE(pOwner.isNull());
    KaEntityContainer* pList = KaDbObjectImpl::getImpl(pOwner.get())->entContainer();
    ASSERT_NE(pList, nullptr);
    std::vector<KaUInt64> walked;
    // A null id asks for the first entry, and a null result ends the list. The longest expected
    // list has five entries, so the limit of ten turns an endless chain into a failed comparison
    // instead of a hang.
    for (KaDbObjectId id = pList->entNext(KaDbObjectId()); !id.isNull() && walked.size() < 10; id = pList->entNext(id))
      walked.push_back(static_cast<KaUInt64>(id.getHandle()));
    EXPECT_EQ(walked, expected) << std::hex << owner;
  }
  // Written again, each kind keeps its form and the vertices follow their polyline.
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // The written integers are padded to six characters, so the 128 read from the file is searched
  // for as three spaces and 128. Ending the pattern with SEQEND also proves that the face record
  // is still the last of the mesh's vertices.
  EXPECT_NE(out.find(kaDxfItems("100|AcDbVertex;100|AcDbFaceRecord;10|0.0;20|0.0;30|0.0;70|   128;71|     1;72|     2;73|    -3;0|SEQEND;")),
            std::string::npos)
      << out;
}

// Writers of R13 files may leave out the owner of vertices and SEQEND: they are the POLYLINE's before them.
TEST_F(DxfPolylineKinds, VerticesWithoutOwnerGroupsAreThePolylinesBeforeThem)
{
  // Neither the vertices nor the SEQEND carry group 330, so only their place in the file ties them
  // to polyline 30. The LINE after the SEQEND shows where that rule must stop.
  const std::string bytes = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1012;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;"
      "0|POLYLINE;5|30;100|AcDbEntity;8|0;100|AcDb2dPolyline;66|1;10|0.0;20|0.0;30|0.0;70|0;"
      "0|VERTEX;5|31;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb2dVertex;10|1.0;20|2.0;30|0.0;"
      "0|VERTEX;5|32;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb2dVertex;10|4.0;20|5.0;30|0.0;"
      "0|SEQEND;5|33;100|AcDbEntity;8|0;"
      "0|LINE;5|34;100|AcDbEntity;8|0;100|AcDbLine;10|0.0;20|0.0;30|0.0;11|1.0;21|1.0;31|0.0;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(bytes);
  const KaDbObjectId polyline = pDb->getKaDbObjectId(KaDbHandle(0x30));
  for (KaUInt64 handle : {0x31, 0x32, 0x33})
    EXPECT_EQ(pDb->getKaDbObjectId(KaDbHandle(handle)).openObject(KaDb::kForRead)->ownerId(), polyline) << handle;
  // The SEQEND closes the run, so the entity after it must not be taken as the polyline's.
  EXPECT_NE(pDb->getKaDbObjectId(KaDbHandle(0x34)).openObject(KaDb::kForRead)->ownerId(), polyline);
}

// A file whose vertices run to no SEQEND: the read makes one, named, written after them; the audit finds it there.
TEST_F(DxfPolylineKinds, VerticesWithoutSeqendGetOneOnRead)
{
  // The LINE follows vertex 32 directly, so the reader learns that the vertices are over only from
  // an entity of another type.
  const std::string bytes = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;"
      "0|POLYLINE;5|30;100|AcDbEntity;8|0;100|AcDb2dPolyline;66|1;10|0.0;20|0.0;30|0.0;70|0;"
      "0|VERTEX;5|31;330|30;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb2dVertex;10|1.0;20|2.0;30|0.0;70|0;"
      "0|VERTEX;5|32;330|30;100|AcDbEntity;8|0;100|AcDbVertex;100|AcDb2dVertex;10|4.0;20|5.0;30|0.0;70|0;"
      "0|LINE;5|34;100|AcDbEntity;8|0;100|AcDbLine;10|0.0;20|0.0;30|0.0;11|1.0;21|1.0;31|0.0;"
      "0|ENDSEC;0|EOF");
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(bytes);
  // The whole text must match, but other warnings may stand beside it.
  EXPECT_NE(std::find(m_host.warnings.begin(), m_host.warnings.end(),
                      KaString(L"POLYLINE handle 30: no SEQEND after its vertices, one added")),
            m_host.warnings.end());
  {
    // The inner block lets go of the polyline, opened here for writing, before the drawing is
    // saved below.
    KaDbObjectPtr pPolyline = pDb->getKaDbObjectId(KaDbHandle(0x30)).openObject(KaDb::kForWrite);
    KaDbAuditInfo audit;
    // With fixing on the audit may change the drawing, so the count of zero matters: the SEQEND
    // found afterwards was there before the audit, not added by it.
    audit.setFixErrors(true);
    pPolyline->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 0);
    KaEntityContainer* pList = KaDbObjectImpl::getImpl(pPolyline.get())->entContainer();
    // The calls step to vertex 31, then vertex 32, then the added SEQEND. The file gives no handle
    // for that last one, so it is checked by its type.
    const KaDbObjectId end = pList->entNext(pList->entNext(pList->entNext(KaDbObjectId())));
    ASSERT_FALSE(end.isNull());
    EXPECT_EQ(end.openObject(KaDb::kForRead)->isA()->dxfName(), KaString(L"SEQEND"));
  }
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // These are the groups of vertex 32, the last one, so the match also fixes the place of the new
  // SEQEND.
  const std::size_t vertex = out.find(kaDxfItems("10|4.0;20|5.0;30|0.0;70|     0;0|SEQEND;"));
  EXPECT_NE(vertex, std::string::npos) << out;
}

// Files without markers: group 70 chooses the kind.
TEST(DxfPolylineKindsR12, FlagsGiveTheKind)
{
  struct Case
  {
    const char* type;
    int flags;
    const char* kind;
  };
  // Flags are bits, and some kinds differ only by a combination: 192 is 128 + 64 and means a mesh
  // vertex, while 128 alone is a face record and 64 alone a polygon mesh vertex. The 1 in 1 | 8
  // must not disturb the choice of the 3D kind, and a SEQEND has no kind at all.
  const Case cases[] = {{"POLYLINE", 0, "AcDb2dPolyline"},    {"POLYLINE", 1 | 8, "AcDb3dPolyline"},
                        {"POLYLINE", 16, "AcDbPolygonMesh"},  {"POLYLINE", 64, "AcDbPolyFaceMesh"},
                        {"VERTEX", 0, "AcDb2dVertex"},        {"VERTEX", 8 | 32, "AcDb3dPolylineVertex"},
                        {"VERTEX", 64, "AcDbPolygonMeshVertex"}, {"VERTEX", 192, "AcDbPolyFaceMeshVertex"},
                        {"VERTEX", 128, "AcDbFaceRecord"},    {"SEQEND", 0, ""}};
  for (const Case& c : cases)
  {
    KaDxfGroupList::Builder b;
    b.addText(0, c.type);
    b.addText(8, "0");
    b.addInteger(70, c.flags);
    // The view is made over the builder's own bytes, so the builder has to outlive the group list.
    const KaDxfGroupList groups = KaDxfGroupList::view(b.bytes().data(), b.bytes().size(), b.count());
    EXPECT_EQ(KaDxfR12Form::lastSubclassOf(c.type, groups), c.kind) << c.type << " " << c.flags;
  }
}

// Files of R12 may leave the vertex flag of their polyline's kind out: the POLYLINE before them gives it,
// so the vertices of a 3D polyline or a mesh stay its own (written as 2D vertices they were lost).
TEST_F(DxfPolylineKinds, VerticesWithoutTheirKindFlagTakeTheirPolylines)
{
  // No VERTEX here has a group 70. The last POLYLINE has none either, so it counts as 2D, and the
  // mesh flag 16 of the polyline before it must not carry over to its vertex.
  const std::string r12 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;"
      "0|POLYLINE;8|0;66|1;10|0.0;20|0.0;30|0.0;70|8;"
      "0|VERTEX;8|0;10|1.0;20|2.0;30|3.0;"
      "0|VERTEX;8|0;10|4.0;20|5.0;30|6.0;"
      "0|SEQEND;8|0;"
      "0|POLYLINE;8|0;66|1;10|0.0;20|0.0;30|0.0;70|16;71|2;72|1;"
      "0|VERTEX;8|0;10|1.0;20|2.0;30|3.0;"
      "0|VERTEX;8|0;10|4.0;20|5.0;30|6.0;"
      "0|SEQEND;8|0;"
      "0|POLYLINE;8|0;66|1;10|0.0;20|0.0;30|0.0;"
      "0|VERTEX;8|0;10|1.0;20|2.0;30|0.0;"
      "0|SEQEND;8|0;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(r12);
  std::vector<std::wstring> vertices;
  // The file gives no handles to look up, so the test walks all handles of the database and picks
  // out the vertices. Entries without an object are passed over. The expected order is that of the
  // file, so it relies on handles being dealt out in that order.
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb.get()).handleTree()); !it.done(); it.step())
  {
    KaRxObject* pObject = it.getCurrentObjectId()->getObject().get();
    if (pObject && pObject->isA() && pObject->isA()->dxfName() == KaString(L"VERTEX"))
      vertices.push_back(pObject->isA()->name().str());
  }
  EXPECT_EQ(vertices, (std::vector<std::wstring>{L"AcDb3dPolylineVertex", L"AcDb3dPolylineVertex",
                                                 L"AcDbPolygonMeshVertex", L"AcDbPolygonMeshVertex",
                                                 L"AcDb2dVertex"}));
}
