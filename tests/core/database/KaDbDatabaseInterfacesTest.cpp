// The small interfaces through which the core's other folders reach a database's record.
#include "KaCoreFixture.h"
#include "KaDbDatabaseHeaderView.h"
#include "KaDbObjectHost.h"
#include "KaDbTransactionQueue.h"
#include "KaDbUndoRecording.h"
#include "KaResultOf.h"

#include <functional>

TEST(DatabaseInterfaces, NoDatabaseIsRefused)
{
  const std::function<void()> makes[] = {
      [] { KaDbDatabaseHeaderView view(nullptr); },
      [] { KaDbObjectHost host(nullptr); },
      [] { KaDbTransactionQueue queue(nullptr); },
      [] { KaDbUndoRecording undo(nullptr); },
  };
  for (const auto& make : makes)
    EXPECT_EQ(kaResultOf(make), eNoDatabase);
}

// A close asks whether its database is going away; an object of no database has none going.
TEST(DatabaseInterfaces, NoDatabaseIsNotDestroying)
{
  EXPECT_FALSE(KaDbObjectHost::isDestroying(nullptr));
}
