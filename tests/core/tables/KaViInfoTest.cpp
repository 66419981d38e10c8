/*
 * Checks the view settings held by KaViInfo and the axes held by KaUCSInfo: how modes are stored,
 * what each DWG version files, and what an audit reports and repairs. Filing is tested by writing
 * to a memory filer and reading the same bytes into a new object. Audits are tested by spoiling a
 * value directly, past the setters, and comparing the recorded lines, the counters and the value
 * afterwards. The database fixture supplies owners with object ids and a host that collects
 * warnings.
 */
#include "KaDbObjectNames.h"
#include "KaDbPlaceHolder.h"
#include "KaDbUCSTableRecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaTablesFixture.h"
#include "KaViInfo.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ViewHolders : public KaTablesTest
{
};

// A DWG filer that notes the references it is told of.
class ReferenceNotingFiler : public KaMemoryDwgFiler
{
public:
  // Overrides the filer's handling so that a reference is kept in this list, where the test can
  // count it.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override { references.push_back({id, type}); }
  std::vector<std::pair<KaDbObjectId, KaDb::ReferenceType>> references;
};
} // namespace

TEST_F(ViewHolders, ViewModeIsFiledWithTheFrontClipBitInverted)
{
  // A new view reports mode 0 yet has front clipping at the eye on, because bit 16 is stored
  // inverted. Setting 16 therefore stores 0, and 0x0107 is cut to 0x07 and stored as 0x17, whose
  // low three bits are perspective, front clip and back clip.
  KaViInfo info;
  EXPECT_EQ(info.getViewMode(), 0);
  EXPECT_TRUE(info.isFrontClipAtEyeOn());
  EXPECT_EQ(info.m_gridMajor, 5);
  info.setViewMode(16);
  EXPECT_EQ(info.m_viewMode, 0);
  EXPECT_FALSE(info.isFrontClipAtEyeOn());
  info.setViewMode(0x0107); // the upper byte is dropped
  EXPECT_EQ(info.m_viewMode, 0x17);
  EXPECT_TRUE(info.isPerspective() && info.isFrontClipEnabled() && info.isBackClipEnabled());
  // 7 lies outside the range 0 to 6, so the mode stays 0, while 6 is accepted.
  info.setRenderMode(7);
  EXPECT_EQ(info.getRenderMode(), 0);
  info.setRenderMode(6);
  EXPECT_EQ(info.getRenderMode(), 6);
}

TEST_F(ViewHolders, DwgFieldsFollowTheVersionAndKeepARenderModeForTheAudit)
{
  KaViInfo info;
  // Written straight to the field because the setter would not take 9; the audit must be able to
  // see such a value after reading.
  info.m_renderMode = 9;
  info.m_brightness = 0.5;
  info.m_sunId = m_pDb->addKaDbObject(KaDbPlaceHolder::createObject());
  info.setPerspective(true);
  struct Case
  {
    KaDb::DwgVersion version;
    KaUInt8 renderMode; // read back
    double brightness;
    std::size_t sunReferences; // noted instead of filed
  };
  // A field the version does not file reads back as the new object's default of 0. The brightness
  // is filed only in the 2007 row, where the sun is filed too and so no longer noted as a
  // reference.
  const Case cases[] = {{KaDb::kDHL_R12, 0, 0.0, 0},   {KaDb::kDHL_R14, 0, 0.0, 1},
                        {KaDb::kDHL_2000, 9, 0.0, 1}, {KaDb::kDHL_2004, 9, 0.0, 1},
                        {KaDb::kDHL_2007, 9, 0.5, 0}};
  for (const Case& c : cases)
  {
    ReferenceNotingFiler filer;
    filer.setVersion(c.version);
    info.dwgOutFields(&filer);
    KaViInfo back;
    filer.rewind();
    back.dwgInFields(&filer);
    // Reading has to use up exactly the bytes written, otherwise the fields that follow in a real
    // file would be read from the wrong place.
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << c.version;
    EXPECT_EQ(back.m_renderMode, c.renderMode) << c.version;
    EXPECT_EQ(back.m_brightness, c.brightness) << c.version;
    EXPECT_TRUE(back.isPerspective()) << c.version;
    ASSERT_EQ(filer.references.size(), c.sunReferences) << c.version;
    if (c.sunReferences)
      EXPECT_EQ(filer.references[0].second, KaDb::kHardOwnershipRef);
  }
}

TEST_F(ViewHolders, AuditRepairsTheViewWithTheCatalogueTexts)
{
  struct Case
  {
    const char* what;
    void (*spoil)(KaViInfo&);
    const wchar_t* value;
    const wchar_t* validation;
    const wchar_t* fix;
    bool (*repaired)(const KaViInfo&);
  };
  // Each row spoils one field of an otherwise valid view, so exactly one line is expected. Limits
  // are not plain sign checks: a height of 1e-11 counts as not above zero, and directions both too
  // short and too long are invalid. For the view mode, 53 is 0x35, and dropping the bit 0x20
  // leaves 0x15.
  const Case cases[] = {
      {"height", [](KaViInfo& v) { v.m_height = 1e-11; }, L"View height 1e-11", L"Not >0", L"Set to 1",
       [](const KaViInfo& v) { return v.m_height == 1.0; }},
      {"NaN height", [](KaViInfo& v) { v.m_height = std::numeric_limits<double>::quiet_NaN(); }, L"View height nan",
       L"Not >0", L"Set to 1", [](const KaViInfo& v) { return v.m_height == 1.0; }},
      {"lens", [](KaViInfo& v) { v.m_lensLength = 0.0; }, L"Lens length 0", L"Not >0", L"Set to 50",
       [](const KaViInfo& v) { return v.m_lensLength == 50.0; }},
      {"direction", [](KaViInfo& v) { v.m_direction = KaGeVector3d(0, 0, 0.0005); }, L"View direction", L"Invalid",
       L"Set to (0 0 1)", [](const KaViInfo& v) { return v.m_direction == KaGeVector3d::kZAxis; }},
      {"huge direction", [](KaViInfo& v) { v.m_direction = KaGeVector3d(0, 0, 1e101); }, L"View direction",
       L"Invalid", L"Set to (0 0 1)", [](const KaViInfo& v) { return v.m_direction == KaGeVector3d::kZAxis; }},
      {"view mode", [](KaViInfo& v) { v.m_viewMode = 0x35; }, L"View mode 53", L"Invalid", L"Set to 0x15",
       [](const KaViInfo& v) { return v.m_viewMode == 0x15; }},
      {"render mode", [](KaViInfo& v) { v.m_renderMode = 9; }, L"Render mode 9", L"Not 0..6", L"Set to 0",
       [](const KaViInfo& v) { return v.m_renderMode == 0; }},
      {"twist", [](KaViInfo& v) { v.m_twist = -2e100; }, L"Twist angle -2e+100", L"Invalid", L"Set to 0",
       [](const KaViInfo& v) { return v.m_twist == 0.0; }},
  };
  KaDbObjectPtr pOwner = KaDbPlaceHolder::createObject();
  m_pDb->addKaDbObject(pOwner.get());
  for (const Case& c : cases)
  {
    // The report is the same in both passes, including the text of the fix; only the fix counter
    // and the value itself depend on whether fixing is on.
    for (bool fix : {false, true})
    {
      KaViInfo info;
      c.spoil(info);
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      info.auditViInfo(&audit, pOwner.get());
      ASSERT_EQ(audit.lines.size(), 1u) << c.what;
      EXPECT_EQ(audit.lines[0].value, KaString(c.value)) << c.what;
      EXPECT_EQ(audit.lines[0].validation, KaString(c.validation)) << c.what;
      EXPECT_EQ(audit.lines[0].fix, KaString(c.fix)) << c.what;
      EXPECT_EQ(audit.numErrors(), 1) << c.what;
      EXPECT_EQ(audit.numFixes(), fix ? 1 : 0) << c.what;
      EXPECT_EQ(c.repaired(info), fix) << c.what;
    }
  }
}

TEST_F(ViewHolders, AxisCheckOfAUcs)
{
  struct Case
  {
    KaGeVector3d x, y;
    std::vector<const wchar_t*> faults;
    KaGeVector3d fixedX, fixedY;
  };
  const KaGeVector3d X = KaGeVector3d::kXAxis, Y = KaGeVector3d::kYAxis;
  // For Y = (1,1,0) the length is reported first; normalized to about (.707,.707,0) it is still
  // not perpendicular to X, which gives the second fault. A zero X reports both axes, although Y
  // is of unit length.
  const Case cases[] = {
      {X, Y, {}, X, Y},
      {{2, 0, 0}, Y, {L"UCS X-Axis non-unit length"}, X, Y},
      {X, {0, 3, 0}, {L"UCS Y-Axis non-unit length"}, X, Y},
      {X, {1, 1, 0}, {L"UCS Y-Axis non-unit length", L"Non-perpendicular UCS X and Y axes"}, X, Y},
      {{0, 0, 0}, Y, {L"UCS X-Axis non-unit length", L"UCS Y-Axis non-unit length"}, X, Y},
      // Parallel axes: the perpendicular of X takes Y's place.
      {X, X, {L"Non-perpendicular UCS X and Y axes"}, X, Y},
  };
  KaDbUCSTableRecordPtr pOwner = KaDbUCSTableRecord::createObject();
  m_pDb->addKaDbObject(pOwner.get());
  for (const Case& c : cases)
  {
    KaUCSInfo ucs;
    ucs.m_xAxis = c.x;
    ucs.m_yAxis = c.y;
    KaRecordingAudit audit;
    audit.setFixErrors(true);
    EXPECT_EQ(ucs.auditAxes(&audit, pOwner.get()), c.faults.empty());
    ASSERT_EQ(audit.lines.size(), c.faults.size());
    for (std::size_t i = 0; i < c.faults.size(); ++i)
    {
      EXPECT_EQ(audit.lines[i].value, KaString(c.faults[i]));
      EXPECT_EQ(audit.lines[i].validation, KaString(L"Invalid"));
      // Only the perpendicularity text begins with "N", and it comes last when present; its fix
      // reads "Repaired", while length faults read "Normalized".
      EXPECT_EQ(audit.lines[i].fix, KaString(i + 1 == c.faults.size() && c.faults[i][0] == L'N' ? L"Repaired" : L"Normalized"));
    }
    EXPECT_EQ(audit.numErrors(), static_cast<int>(c.faults.size()));
    EXPECT_TRUE(ucs.m_xAxis.isEqualTo(c.fixedX)) << c.x.x;
    EXPECT_TRUE(ucs.m_yAxis.isEqualTo(c.fixedY)) << c.y.x;
  }
  // An audit that does not fix counts and leaves the axes; without an audit each fault is a warning.
  KaUCSInfo ucs;
  ucs.m_xAxis = KaGeVector3d(2, 0, 0);
  // Fixing is not switched on here, so the axis keeps its length of 2 for the next call.
  KaRecordingAudit audit;
  EXPECT_FALSE(ucs.auditAxes(&audit, pOwner.get()));
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 0);
  EXPECT_EQ(ucs.m_xAxis.x, 2.0);
  // Drops earlier warnings so that the count below covers this call alone. With a null audit the
  // axis is normalized as well as reported, and the warning starts with the owner's name, which is
  // built from its object id.
  m_host.texts.clear();
  EXPECT_FALSE(ucs.auditAxes(nullptr, pOwner.get()));
  EXPECT_EQ(ucs.m_xAxis.x, 1.0);
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0], kaDbGetWarningName(pOwner->objectId()) + L": UCS X-Axis non-unit length, Normalized");
}
