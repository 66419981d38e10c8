#include "KaEntityClassFixture.h"

#include "KaDbAuditInfo.h"
#include "KaDbOle2Frame.h"
#include "KaDbOleFrame.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

// OLEFRAME and OLE2FRAME: every field through every version's DXF form and the copy filers, the groups as
// drawings give them, audit, transformBy and extents; their DWG file form waits and says so.
namespace
{
using OleFrames = KaEntityClassDbTest;

KaBinaryData bytes(int n)
{
  KaBinaryData data;
  for (int i = 0; i < n; ++i)
    data.push_back(static_cast<KaUInt8>(i * 7));
  return data;
}

const KaClassRow kRows[] = {
    {"OLEFRAME",
     [] {
       KaDbOleFramePtr p = KaDbOleFrame::createObject();
       EXPECT_EQ(p->setOleVersion(1), eOk);
       p->setData(bytes(300));
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbOleFrame*>(a), *y = static_cast<const KaDbOleFrame*>(b);
       return x->oleVersion() == y->oleVersion() && x->data() == y->data();
     }},
    {"OLE2FRAME",
     [] {
       KaDbOle2FramePtr p = KaDbOle2Frame::createObject();
       EXPECT_EQ(p->setOleVersion(1), eOk);
       p->setData(bytes(129));
       p->setUserType(L"Paintbrush Picture");
       p->setCorners({1, 9, 0}, {7, 2, 0});
       EXPECT_EQ(p->setOleType(KaDbOle2Frame::kStatic), eOk);
       EXPECT_EQ(p->setTileMode(1), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = static_cast<const KaDbOle2Frame*>(a), *y = static_cast<const KaDbOle2Frame*>(b);
       return x->oleVersion() == y->oleVersion() && x->data() == y->data() && x->userType() == y->userType() &&
              x->upperLeft() == y->upperLeft() && x->lowerRight() == y->lowerRight() && x->oleType() == y->oleType() &&
              x->tileMode() == y->tileMode();
     }},
};
} // namespace

TEST_F(OleFrames, RoundTripInEveryVersionAndBothForms)
{
  // The application's name (3) came with 2000: older forms keep the rest.
  for (const KaClassRow& row : kRows)
  {
    if (std::string(row.name) == "OLE2FRAME")
    {
      kaExpectRoundTrip(row, {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013,
                              KaDb::kDHL_2018},
                        false);
      continue;
    }
    kaExpectRoundTrip(row, kaFileVersions(), false);
  }
}

// An OLE2FRAME as drawings give it, written back group for group; the DWG file form refuses, naming why.
TEST_F(OleFrames, Ole2FrameFragmentReadsAndWritesBackAsGiven)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbOle2Frame"));
  dxf.wrInt16(70, 2);
  dxf.wrString(3, KaString(L"Paintbrush Picture"));
  dxf.wrPoint3d(10, KaGePoint3d(0, 5, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(4, 1, 0), -1);
  dxf.wrInt16(71, 2);
  dxf.wrInt16(72, 0);
  dxf.wrInt32(90, 130);
  const KaBinaryData data = bytes(130);
  dxf.wrBinaryChunk(310, data.getPtr(), 127);
  dxf.wrBinaryChunk(310, data.getPtr() + 127, 3);
  dxf.wrString(1, KaString(L"OLE"));
  KaDbOle2FramePtr p = KaDbOle2Frame::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->data(), data);
  EXPECT_EQ(p->userType(), KaString(L"Paintbrush Picture"));
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  ASSERT_GE(out.groups.size(), dxf.groups.size());
  const std::size_t first = out.groups.size() - dxf.groups.size();
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[first + i].code, dxf.groups[i].code) << i;

  KaMemoryDwgFiler file;
  file.setVersion(KaDb::kDHL_2018);
  file.setFilerType(KaDb::kFileFiler);
  EXPECT_THROW(p->dwgOutFields(&file), KaError);
  file.rewind(); // the entity's common part, written before the frame refused
  EXPECT_EQ(KaDbOle2Frame::createObject()->dwgInFields(&file), eNotImplementedYet);
}

// The audit sets what no frame holds to its default and a size the bytes do not match to theirs; setters
// refuse such values; transformBy moves the corners, which make the extents.
TEST_F(OleFrames, AuditSettersTransformAndExtents)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbOle2Frame"));
  dxf.wrInt16(70, 7);
  dxf.wrInt16(71, 9);
  dxf.wrInt16(72, 4);
  dxf.wrInt32(90, 50);
  const KaBinaryData data = bytes(3);
  dxf.wrBinaryChunk(310, data.getPtr(), 3);
  KaDbOle2FramePtr p = KaDbOle2Frame::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 4);
  EXPECT_EQ(p->oleVersion(), 2);
  EXPECT_EQ(p->oleType(), KaDbOle2Frame::kEmbedded);
  EXPECT_EQ(p->tileMode(), 0);
  KaDbAuditInfo again;
  again.setFixErrors(true);
  p->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);

  EXPECT_EQ(p->setOleVersion(3), eInvalidInput);
  EXPECT_EQ(p->setOleType(0), eInvalidInput);
  EXPECT_EQ(p->setTileMode(2), eInvalidInput);

  p->setCorners({0, 4, 0}, {6, 1, 0});
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::translation({1, 1, 0})), eOk);
  EXPECT_TRUE(kaNear(p->upperLeft(), KaGePoint3d(1, 5, 0)));
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(1, 2, 0)));
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(7, 5, 0)));
  KaGeMatrix3d flat;
  flat(2, 2) = 0.0;
  EXPECT_EQ(p->transformBy(flat), eInvalidInput);
}
