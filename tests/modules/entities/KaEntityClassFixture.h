#ifndef KA_ENTITY_CLASS_FIXTURE_H
#define KA_ENTITY_CLASS_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaDbEntitiesModuleImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDwgStream.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRxDynamicLinker.h"
#include "KaStaticRxObject.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

// A drawing with the entity module's classes registered (compiled into the test, not loaded).
class KaEntityClassTest : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    KaDbEntitiesModuleImpl::rxInitEntities();
  }
  void TearDown() override
  {
    // The module's classes go as a module's would, after the drawing and before the core: their marks are
    // taken back only while they still derive from the core's object class. Marks left behind would name
    // freed classes, and the next test's classes made at the same addresses would find them set.
    m_pDb.release();
    KaDbEntitiesModuleImpl::rxUninitEntities();
    KaDatabaseTest::TearDown();
  }
};

// Host services that keep every warning line, so a test can ask what the log names.
class KaLoggingHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  void warning(const char*, const KaString& text) override { lines.push_back(text); }
  bool logged(const KaString& part) const
  {
    for (const KaString& line : lines)
      if (line.find(part.c_str()) >= 0)
        return true;
    return false;
  }
  std::vector<KaString> lines;
};

// The entity classes with a drawing of their own whose warnings are kept.
class KaEntityClassDbTest : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    m_pDb = m_host.createDatabase(false);
  }
  bool logged(const KaString& part) const { return m_host.logged(part); }
  KaStaticRxObject<KaLoggingHost> m_host;
};

// The entity module as loaded by name, over the classes the fixture registered already (operations the
// database asks of the module by name, such as explode, reach it).
class KaLinkedEntitiesModule : public KaDbEntitiesModuleImpl
{
public:
  using KaDbEntitiesModuleImpl::KaDbEntitiesModuleImpl;
  void initApp() override {}
  void uninitApp() override {}
};

inline void kaRegisterLinkedEntitiesModule()
{
  karxRegisterLinkedModule(KaDbEntitiesModule::kModuleName,
                           [](void*, const KaString& name) -> KaRxModule* { return new KaLinkedEntitiesModule(name); });
}

// The drawing's standard tables and its model space, made where missing; the model space's id.
inline KaDbObjectId kaTestModelSpace(KaDbDatabase* pDb)
{
  kadbCreateStandardTables(pDb);
  if (const KaDbObjectId space = pDb->getModelSpaceId(); !space.isNull())
    return space;
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
  pSpace->setName(KaString(L"*Model_Space"));
  return KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pSpace.get());
}

// One class's round trip: made with every field off its default, `same` compares two of them.
struct KaClassRow
{
  const char* name;
  std::function<KaDbObjectPtr()> make;
  std::function<bool(const KaDbObject*, const KaDbObject*)> same;
};

inline const std::vector<KaDb::DwgVersion>& kaFileVersions()
{
  static const std::vector<KaDb::DwgVersion> versions = {KaDb::kDHL_R13,  KaDb::kDHL_R14,  KaDb::kDHL_2000,
                                                         KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                                         KaDb::kDHL_2013, KaDb::kDHL_2018};
  return versions;
}

// Every version's DXF form and DWG form (file and copy filer) gives the object back whole and is read to its end.
// `dwgFileForm` false: the class has no DWG file form of its own yet, only the copy filer is checked.
inline void kaExpectRoundTrip(const KaClassRow& row, const std::vector<KaDb::DwgVersion>& versions = kaFileVersions(),
                              bool dwgFileForm = true)
{
  KaDbObjectPtr pSource = row.make();
  EXPECT_FALSE(row.same(pSource.get(), KaDbObjectPtr(pSource->isA()->create()).get()))
      << row.name << ": the made object is not off its defaults";
  for (KaDb::DwgVersion version : versions)
  {
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      if (type == KaDb::kFileFiler && !dwgFileForm)
        continue;
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbObjectPtr pDwg(pSource->isA()->create());
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
      EXPECT_TRUE(row.same(pSource.get(), pDwg.get())) << row.name << " DWG " << version << " filer " << type;
    }
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pSource->dxfOutFields(&dxf);
    KaDbObjectPtr pDxf(pSource->isA()->create());
    EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
    EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version;
    EXPECT_TRUE(row.same(pSource.get(), pDxf.get())) << row.name << " DXF " << version;
  }
}

// A DWG file's stream of one version, for the parts of a class written only to files.
class KaFileDwgStream : public KaDwgStream
{
public:
  KaDb::FilerType filerType() const override { return KaDb::kFileFiler; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override
  {
    if (pMaint)
      *pMaint = KaDb::kMReleaseCurrent;
    return version;
  }
  KaDb::DwgVersion version = KaDb::kDHL_2000;
};

// The object's fields as a file of the version holds them; the number of bits written.
inline KaUInt64 kaWriteFileFields(const KaDbObject* pObject, KaDb::DwgVersion version, KaBinaryData& data)
{
  KaStaticRxObject<KaFileDwgStream> out;
  out.version = version;
  out.openW(&data);
  pObject->dwgOutFields(&out);
  const KaUInt64 bits = out.tell();
  out.close();
  return bits;
}

// The groups of an annotative object's context data that come before its kind's own, as a 2018 file gives them.
inline void kaWriteScaleContextPart(KaMemoryDxfFiler& dxf)
{
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  dxf.wrInt16(70, 4);
  dxf.wrBool(290, true);
  dxf.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  dxf.wrObjectId(340, KaDbObjectId());
}

// An audit that fixes finds the one fault a case put in, and a second audit finds none left.
template <typename Label>
inline void kaExpectAuditFixesOne(KaDbObject* pObject, const Label& label)
{
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pObject->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1) << label;
  KaDbAuditInfo again;
  again.setFixErrors(true);
  pObject->audit(&again);
  EXPECT_EQ(again.numErrors(), 0) << label;
}

inline bool kaNear(double a, double b, double tol = 1e-9)
{
  return std::fabs(a - b) <= tol;
}

inline bool kaNear(const KaGePoint3d& a, const KaGePoint3d& b, double tol = 1e-9)
{
  return a.distanceTo(b) <= tol;
}

inline bool kaNear(const KaGeVector3d& a, const KaGeVector3d& b, double tol = 1e-9)
{
  return (a - b).length() <= tol;
}

#endif
