/*
 * Checks what an entity carries through a drawing saved to R14, which cannot hold its lineweight
 * and true colour directly. Saving puts them into sections of the ACAD extended data, and
 * composing after a load restores them and removes the sections. Another test feeds a hand-made
 * chain to the same load step to check reactors.
 */
#include "KaEntityFixture.h"

namespace
{
// Walks the chain from the given buffer to its end and counts the strings (type 1000) equal to the
// text; a null chain gives 0.
int countOf(const KaResBuf* p, const wchar_t* text)
{
  int n = 0;
  for (; p; p = p->next().get())
    if (p->restype() == 1000 && p->getString() == text)
      ++n;
  return n;
}
} // namespace

// A save to an older version replaces its sections; a load takes them back out.
TEST_F(KaEntityTest, OlderVersionSectionsAreReplacedOnEachSaveAndTakenOutOnLoad)
{
  m_host.roundTrip = true;
  KaDbEntityPtr p = residentEntity();
  p->setLineWeight(KaDb::LineWeight(50));
  KaCmColor c;
  c.setRGB(10, 20, 30);
  p->setColor(c);
  // Three saves in a row: if a save added its sections without removing the earlier ones, the
  // counts below would be 3 instead of 1.
  for (int save = 0; save < 3; ++save)
    p->convertForSave(KaDb::kDHL_R14);
  KaResBufPtr pAcad = p->xData(L"ACAD");
  ASSERT_FALSE(pAcad.isNull());
  EXPECT_EQ(countOf(pAcad.get(), L"RTLwPs"), 1);
  EXPECT_EQ(countOf(pAcad.get(), L"RTTcAl"), 1);
  // As an R14 file would give it back: the index only.
  KaDbEntityImpl* pImpl = impl(p.get());
  pImpl->m_lineWeightIndex = KaDbEntityImpl::kByLayerLineWeightIndex;
  const KaCmEntityColor trueColor = pImpl->m_color;
  pImpl->m_color.setColorIndex(KaCmEntityColor::lookUpACI(10, 20, 30));
  impl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(p->lineWeight(), 50);
  EXPECT_EQ(pImpl->m_color, trueColor);
  EXPECT_FALSE(p->hasXData(L"ACAD"));
}

TEST_F(KaEntityTest, NoSectionsWithoutRoundTripSaving)
{
  m_host.roundTrip = false;
  KaDbEntityPtr p = residentEntity();
  p->setLineWeight(KaDb::LineWeight(50));
  p->convertForSave(KaDb::kDHL_R14);
  EXPECT_FALSE(p->hasXData(L"ACAD"));
}

// Bounds of an older associative hatch name its reactors once, however often they are given.
TEST_F(KaEntityTest, BoundsAddNoReactorTwice)
{
  KaDbEntityPtr p = residentEntity();
  const KaDbObjectId other = residentEntity()->objectId();
  p->addPersistentReactor(other);
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBuf* pLast = pChain.get();
  // Appends to the chain through a raw tail pointer; pChain keeps the head, through which the
  // whole chain is reached.
  auto add = [&](KaResBufPtr q) {
    pLast->setNext(q.get());
    pLast = q.get();
  };
  // The same reactor is named in two sections and was already added to the entity, so three
  // mentions must still leave one.
  for (int i = 0; i < 2; ++i)
  {
    add(KaResBuf::newRb(1000, KaString(L"ASC_BOUNDS")));
    add(KaResBuf::newRb(1070, KaInt16(1)));
    add(KaResBuf::newRb(1002, KaString(L"{")));
    KaResBufPtr pId = KaResBuf::newRb(1005);
    pId->setObjectId(other);
    add(pId);
    add(KaResBuf::newRb(1002, KaString(L"}")));
  }
  p->setXData(pChain.get());
  impl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(p->getPersistentReactors().size(), 1u);
}
