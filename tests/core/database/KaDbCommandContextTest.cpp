/*
 * Registers a command context for a database and checks the lookup, the removal and the context's
 * own answers. The context reports its database through baseDatabase(), and the test switches that
 * between a real database and null to see how database() and appServices() react.
 */
#include "KaCoreFixture.h"
#include "KaDbCommandContext.h"
#include "KaRoundTripHost.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

namespace
{
class TestContext : public KaDbCommandContext
{
public:
  KaEdBaseUserIO* userIO() override { return nullptr; }
  KaEdBaseUserIO* funcIO() override { return nullptr; }
  KaRxObjectPtr baseDatabase() override { return KaRxObjectPtr(pDb); }
  void setArbitraryData(const KaString&, KaRxObject*) override {}
  KaRxObjectPtr arbitraryData(const KaString&) const override { return KaRxObjectPtr(); }
  // A plain pointer that the test sets and clears; baseDatabase() gives out whatever it holds at
  // that moment.
  KaDbDatabase* pDb = nullptr;
};

using CommandContext = KaCoreTest;

TEST_F(CommandContext, OneRegistrationPerDatabase)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pFirst = host.createDatabase(false, KaDb::kEnglish);
  KaDbDatabasePtr pSecond = host.createDatabase(false, KaDb::kEnglish);
  KaSmartPtr<TestContext> pContext(new KaRxObjectImpl<TestContext>(), kKaRxObjAttach);
  pContext->pDb = pFirst.get();

  // A null database is refused with an error code, not with an exception.
  EXPECT_EQ(KaDbCommandContext::registerCommandContext(nullptr, pContext.get()), eNoDatabase);
  EXPECT_EQ(KaDbCommandContext::registerCommandContext(pFirst.get(), pContext.get()), eOk);
  EXPECT_EQ(KaDbCommandContext::registredCommandContext(pFirst.get()), pContext.get());
  // The registration belongs to the first database alone, though both come from the same host.
  EXPECT_EQ(KaDbCommandContext::registredCommandContext(pSecond.get()), nullptr);
  EXPECT_EQ(pContext->database(), pFirst.get());
  EXPECT_EQ(pContext->appServices(), &host);

  // Registering null takes the earlier registration away.
  EXPECT_EQ(KaDbCommandContext::registerCommandContext(pFirst.get(), nullptr), eOk);
  EXPECT_EQ(KaDbCommandContext::registredCommandContext(pFirst.get()), nullptr);

  // Without a database, database() throws but appServices() answers null, so callers have to
  // handle the two differently.
  pContext->pDb = nullptr;
  EXPECT_THROW(pContext->database(), KaError);
  EXPECT_EQ(pContext->appServices(), nullptr);
  EXPECT_THROW(pContext->reset(nullptr, nullptr), KaError);
  EXPECT_TRUE(pContext->cloneObject().isNull());
}
} // namespace
