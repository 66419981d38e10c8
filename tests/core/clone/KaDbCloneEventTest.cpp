/*
 * Checks the sequence of notices that the guards for wblock, insert and deep clone send to a
 * registered reactor. A guard announces the start when it is built; by the time its scope ends it
 * has sent the end notices if finalize() was called, or the abort notices if not. The reactor
 * writes each notice into a log, which the tests compare as a whole, so an extra or repeated
 * notice fails as much as a lacking one.
 */
#include "KaCoreFixture.h"
#include "KaDbDeepCloneEvent.h"
#include "KaDbIdMapping.h"
#include "KaDbInsertEvent.h"
#include "KaDbWblockCloneEvent.h"
#include "KaGeMatrix3d.h"
#include "KaRxEventImpl.h"
#include "KaRxEventReactor.h"
#include "KaStaticRxObject.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class Order : public KaRxEventReactor
{
public:
  void beginDeepClone(KaDbDatabase*, KaDbIdMapping&) override { log.push_back("beginDeepClone"); }
  void beginWblock(KaDbDatabase*, KaDbDatabase*) override { log.push_back("beginWblock"); }
  // Logged under a name of its own, so the log tells which beginWblock overload was called.
  void beginWblock(KaDbDatabase*, KaDbDatabase*, const KaDbObjectId&) override { log.push_back("beginWblock(block)"); }
  void otherWblock(KaDbDatabase*, KaDbIdMapping&, KaDbDatabase*) override { log.push_back("otherWblock"); }
  void beginDeepCloneXlation(KaDbIdMapping&) override { log.push_back("beginDeepCloneXlation"); }
  void endDeepClone(KaDbIdMapping&) override { log.push_back("endDeepClone"); }
  void abortDeepClone(KaDbIdMapping&) override { log.push_back("abortDeepClone"); }
  void endWblock(KaDbDatabase*) override { log.push_back("endWblock"); }
  void abortWblock(KaDbDatabase*) override { log.push_back("abortWblock"); }
  void beginInsert(KaDbDatabase*, const KaString&, KaDbDatabase*) override { log.push_back("beginInsert"); }
  void endInsert(KaDbDatabase*) override
  {
    log.push_back("endInsert");
    // Thrown after the entry is logged, so the log proves that the notice arrived.
    if (throwAtEnd)
      throw KaError(eInvalidInput);
  }
  void abortInsert(KaDbDatabase*) override { log.push_back("abortInsert"); }
  std::vector<std::string> log;
  bool throwAtEnd = false;
};

class CloneEvents : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pTo = newDatabase();
    m_pFrom = newDatabase();
    m_pMapping = KaDbIdMapping::createObject();
    kaEventSource()->addReactor(&m_order);
  }
  void TearDown() override
  {
    // The reactor is a member of the fixture, so the event source must drop its pointer before the
    // fixture goes away.
    kaEventSource()->removeReactor(&m_order);
    m_pMapping.release();
    m_pTo.release();
    m_pFrom.release();
    KaCoreTest::TearDown();
  }
  KaStaticRxObject<Order> m_order;
  KaDbDatabasePtr m_pTo, m_pFrom;
  KaDbIdMappingPtr m_pMapping;
};

TEST_F(CloneEvents, WblockEndsOnceWithEndOrAbort)
{
  {
    KaDbWblockCloneEvent guard(m_pTo.get(), m_pFrom.get(), m_pMapping.get());
    guard.beginXlation();
    guard.finalize();
  }
  // The two groups of notices are not nested: those of the deep clone come ahead of their wblock
  // counterparts at the end as well as at the start.
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginDeepClone", "beginWblock", "otherWblock",
                                                   "beginDeepCloneXlation", "endDeepClone", "endWblock"}));
  m_order.log.clear();
  try
  {
    // Passing a block id, even a null one, selects the form that announces a single block. The
    // exception unwinds the guard before the handler runs, so the abort notices are already logged
    // there.
    KaDbWblockCloneEvent guard(m_pTo.get(), m_pFrom.get(), m_pMapping.get(), KaDbObjectId());
    throw std::runtime_error("clone failed");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginDeepClone", "beginWblock(block)", "abortDeepClone",
                                                   "abortWblock"}));
}

TEST_F(CloneEvents, InsertNotFinalizedIsAnAbortAndAThrowingEndStaysInside)
{
  {
    KaDbInsertEvent guard(m_pTo.get(), KaString(L"DOOR"), m_pFrom.get());
  }
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginInsert", "abortInsert"}));
  m_order.log.clear();
  m_order.throwAtEnd = true;
  // The macro wraps the whole life of the guard, so neither finalize() nor the destructor may let
  // the reactor's error out.
  EXPECT_NO_THROW({
    KaDbInsertEvent guard(m_pTo.get(), KaString(L"DOOR"), m_pFrom.get());
    guard.finalize();
  });
  // An end notice that throws still counts as the end: no abortInsert follows it.
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginInsert", "endInsert"}));
}
} // namespace

TEST_F(CloneEvents, DeepCloneEndsOnceWithEndOrAbort)
{
  {
    KaDbDeepCloneEvent guard(m_pTo.get(), m_pMapping.get());
    guard.beginXlation();
    guard.finalize();
  }
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginDeepClone", "beginDeepCloneXlation", "endDeepClone"}));
  m_order.log.clear();
  {
    // Dropped before the translation begins, the guard sends the abort alone and no
    // beginDeepCloneXlation.
    KaDbDeepCloneEvent guard(m_pTo.get(), m_pMapping.get());
  }
  EXPECT_EQ(m_order.log, (std::vector<std::string>{"beginDeepClone", "abortDeepClone"}));
}
