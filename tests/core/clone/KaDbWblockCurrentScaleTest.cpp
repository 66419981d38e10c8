#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbBlockTableRecord.h"
#include "KaRoundTripDbTest.h"

#include <functional>

namespace
{
// A drawing written out keeps its current annotation scale, by name, in each form of the wblock.
class WblockCurrentScale : public KaRoundTripDbTest
{
protected:
  static std::string nameOf(const KaRxObjectPtr& p)
  {
    KaSmartPtr<KaDbAnnotationScale> pScale = KaDbAnnotationScale::cast(p.get());
    return pScale.isNull() ? std::string("none") : pScale->getName().toUtf8();
  }
};
} // namespace

TEST_F(WblockCurrentScale, EachFormTakesTheSourcesScaleOfTheSameName)
{
  // A metric drawing, whose scale list holds "1:4".
  m_pDb = m_host.createDatabase(true, KaDb::kMetric);
  const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
  ASSERT_NE(pAccess, nullptr);
  pAccess->initializeRuntime(m_pDb.get());
  kadbSetCannoscale(m_pDb.get(), pAccess->contextNamed(m_pDb.get(), KaString(L"1:4")).get());
  ASSERT_EQ(nameOf(m_pDb->getCANNOSCALE()), "1:4");
  const struct
  {
    const char* what;
    std::function<KaDbDatabasePtr()> wblock;
  } cases[] = {{"whole drawing", [&] { return m_pDb->wblock(); }},
               {"model space", [&] { return m_pDb->wblock(m_pDb->getModelSpaceId()); }},
               {"objects", [&] { return m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d::kOrigin); }}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbDatabasePtr pOut = c.wblock();
    ASSERT_FALSE(pOut.isNull());
    EXPECT_EQ(nameOf(pOut->getCANNOSCALE()), "1:4");
  }
  // The source is left as it was.
  EXPECT_EQ(nameOf(m_pDb->getCANNOSCALE()), "1:4");
}
