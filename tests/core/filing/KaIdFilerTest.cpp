/*
 * Uses an id filer to collect the references an object writes. The dictionary files its fields
 * into the recorder, whose four id writers note the kind and the id in call order, while other
 * data is dropped. The second test pins what the filer answers when it is read from, since nothing
 * was stored that could come back.
 */
#include "KaDictionaryFixture.h"
#include "KaIdFiler.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Keeps every reference it is shown, with the writer that showed it.
class RecordingIdFiler : public KaIdFiler
{
public:
  using Seen = std::pair<KaDb::ReferenceType, KaDbObjectId>;

  void wrSoftOwnershipId(const KaDbObjectId& id) override { seen.emplace_back(KaDb::kSoftOwnershipRef, id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { seen.emplace_back(KaDb::kHardOwnershipRef, id); }
  void wrSoftPointerId(const KaDbObjectId& id) override { seen.emplace_back(KaDb::kSoftPointerRef, id); }
  void wrHardPointerId(const KaDbObjectId& id) override { seen.emplace_back(KaDb::kHardPointerRef, id); }

  std::vector<Seen> seen;
};
using Filer = KaStaticRxObject<RecordingIdFiler>;

class KaIdFilerTest : public KaDictionaryFixture
{
};
} // namespace

TEST_F(KaIdFilerTest, SeesEachReferenceOnceWithItsKind)
{
  KaDbDictionaryPtr pDict = open();
  const KaDbObjectId a = add(pDict, L"a");
  const KaDbObjectId b = add(pDict, L"b");
  // Set before the fields are written, since the entries are expected through the hard ownership
  // writer.
  pDict->setTreatElementsAsHard(true);

  Filer filer;
  pDict->dwgOutFields(&filer);
  using Seen = RecordingIdFiler::Seen;
  // The owner of the common head, then the entries, owned hard.
  EXPECT_EQ(filer.seen, (std::vector<Seen>{{KaDb::kSoftPointerRef, pDict->ownerId()},
                                           {KaDb::kHardOwnershipRef, a},
                                           {KaDb::kHardOwnershipRef, b}}));
}

TEST_F(KaIdFilerTest, ReadsAreNeutralAndNothingFails)
{
  Filer filer;
  KaDb::MaintReleaseVer maint = KaDb::kMReleaseCurrent;
  EXPECT_EQ(filer.filerType(), KaDb::kIdFiler);
  EXPECT_EQ(filer.filerStatus(), eOk);
  EXPECT_EQ(filer.dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, 1);
  filer.wrString(KaString(L"dropped"));
  filer.wrInt32(7);
  filer.seek(100, KaDb::kSeekFromStart);
  // Neither the two writes nor the seek to 100 moves the position.
  EXPECT_EQ(filer.tell(), 0u);
  EXPECT_TRUE(filer.rdString().isEmpty());
  EXPECT_TRUE(filer.rdDbHandle().isNull());
  EXPECT_TRUE(filer.rdHardOwnershipId().isNull());
  EXPECT_EQ(filer.rdInt32(), 0);
  EXPECT_EQ(filer.rdPoint3d(), KaGePoint3d::kOrigin);
  // The neutral scale is 1 on each axis, not 0 as for the numbers.
  EXPECT_EQ(filer.rdScale3d(), KaGeScale3d(1, 1, 1));
  EXPECT_EQ(filer.rdThickness(), 0.0);
  EXPECT_EQ(filer.rdAddress(), nullptr);
  KaUInt8 kept[2] = {5, 6};
  // The buffer is left as it was, not zeroed: the second byte is still 6. A caller can't rely on
  // this read to initialise its memory.
  filer.rdBytes(kept, 2);
  EXPECT_EQ(kept[1], 6);
  EXPECT_TRUE(filer.seen.empty());
  EXPECT_EQ(filer.controller(), nullptr);
  filer.addReference(KaDbObjectId(), KaDb::kHardPointerRef); // no controller: nothing to tell
}
