/*
 * Takes one trace storage object through its ways of receiving data and checks after them which
 * bytes it holds and whether it counts as modified. Setting data marks it modified, while loading
 * the drawing's own bytes replaces the data and clears the mark.
 */
#include "KaCoreFixture.h"
#include "KaTraceStorage.h"

namespace
{
using TraceStorage = KaCoreTest;

TEST_F(TraceStorage, ChangesAndTheDrawingsOwnBytes)
{
  KaSmartPtr<KaTraceStorage> p = KaTraceStorage::createObject();
  EXPECT_TRUE(p->getTraceStorageData().empty());
  EXPECT_FALSE(p->isModified());

  KaBinaryData bytes;
  bytes.append(1);
  bytes.append(2);
  p->setTraceStorageData(bytes);
  const KaBinaryData copy = p->getTraceStorageData();
  p->setTraceStorageData(KaString());
  EXPECT_TRUE(p->getTraceStorageData().empty()) << "an empty path gives empty data";
  EXPECT_TRUE(p->isModified());
  EXPECT_EQ(copy.size(), 2u) << "an earlier copy is left alone";

  p->onDrawingLoading(bytes);
  EXPECT_FALSE(p->isModified());
  EXPECT_EQ(p->getTraceStorageData().size(), 2u);

  // The bare run-time has no file streams: the path form fails and keeps the data.
  EXPECT_THROW(p->setTraceStorageData(KaString(L"/nonexistent/trace.bin")), KaError);
  EXPECT_EQ(p->getTraceStorageData().size(), 2u);
  // The failed call must not set the mark that onDrawingLoading cleared.
  EXPECT_FALSE(p->isModified());
}
} // namespace
