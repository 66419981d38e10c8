/*
 * Links a second drawing to a host's reference block by hand, then checks that
 * KaDbXrefDatabases::of lists exactly that drawing and that a multi-threaded mode set on the host
 * is passed on to it, kMTLoading excepted.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbXRefManExt.h"
#include "KaDbXrefDatabases.h"
#include "KaStaticRxObject.h"

// The drawings of a host's external references follow the host into and out of multi-threaded mode.
namespace
{
class ModeHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class XrefDatabases : public KaCoreTest
{
protected:
  KaStaticRxObject<ModeHost> m_host;
};

TEST_F(XrefDatabases, ModesZeroAndTwoReachTheLoadedReferencesAndLoadingDoesNot)
{
  KaDbDatabasePtr pHost = m_host.createDatabase(false);
  kadbCreateStandardTables(pHost.get());
  KaDbDatabasePtr pXref = m_host.createDatabase(false);
  kadbCreateStandardTables(pXref.get());
  {
    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(pHost.get(), KaString(L"x.dwg"), KaString(L"X"), false);
    KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), pXref.get());
  }
  EXPECT_EQ(KaDbXrefDatabases::of(pHost.get()), std::vector<KaDbDatabase*>{pXref.get()});
  struct Step
  {
    KaDb::MultiThreadedMode mode;
    KaDb::MultiThreadedMode xref;
  };
  // The order matters: kSTMode puts the reference back after kMTRendering, so finding kSTMode in
  // the last step shows that kMTLoading was not passed on.
  for (const Step& s : {Step{KaDb::kMTRendering, KaDb::kMTRendering}, Step{KaDb::kSTMode, KaDb::kSTMode},
                        Step{KaDb::kMTLoading, KaDb::kSTMode}})
  {
    SCOPED_TRACE(static_cast<int>(s.mode));
    pHost->setMultiThreadedMode(s.mode);
    EXPECT_EQ(pXref->multiThreadedMode(), s.xref);
  }
  // The last step leaves the host in kMTLoading; it goes back before the drawings are released.
  pHost->setMultiThreadedMode(KaDb::kSTMode);
}
} // namespace
