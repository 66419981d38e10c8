#include "BlockOperationStatus.h"
#include "KaCoreFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"

// The guard that keeps an operation from entering a block it is already working on.
namespace
{
using Impl = KaDbBlockTableRecordImpl;

class BlockOperationGuard : public KaCoreTest
{
};
} // namespace

TEST_F(BlockOperationGuard, TheSecondEntryIsRefusedAndTheBitGoesWithTheOuterGuard)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  Impl* pImpl = Impl::getImpl(pBlock.get());
  // The state bits of the reference stay as they are whatever the guards do.
  pImpl->setFlags(Impl::kXrefUnloaded | Impl::kXrefFileNotFound, Impl::kXrefUnloaded | Impl::kXrefFileNotFound);
  const KaUInt16 state = pImpl->getFlags(0xFFFF);
  for (KaUInt16 bit : {Impl::kDrawReentered, Impl::kExtentsReentered, Impl::kXrefReentered})
  {
    SCOPED_TRACE(bit);
    {
      BlockOperationStatus outer(bit);
      ASSERT_FALSE(outer.isReentered(pImpl));
      EXPECT_EQ(pImpl->getFlags(bit), bit);
      {
        BlockOperationStatus inner(bit);
        EXPECT_TRUE(inner.isReentered(pImpl));
      }
      // The refused inner guard took nothing, so the outer one still holds the bit.
      EXPECT_EQ(pImpl->getFlags(bit), bit);
      // Another operation enters the same block.
      const KaUInt16 other = bit == Impl::kDrawReentered ? Impl::kExtentsReentered : Impl::kDrawReentered;
      BlockOperationStatus second(other);
      EXPECT_FALSE(second.isReentered(pImpl));
    }
    EXPECT_EQ(pImpl->getFlags(Impl::kDrawReentered | Impl::kExtentsReentered | Impl::kXrefReentered), 0);
    EXPECT_EQ(pImpl->getFlags(0xFFFF), state);
  }
  // Clearing one bit leaves the others.
  pImpl->setFlags(0x40, 0x40);
  pImpl->setFlags(0x40, 0);
  EXPECT_EQ(pImpl->getFlags(0xFFFF), state);
}

TEST_F(BlockOperationGuard, AnExceptionStillClearsTheBit)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  Impl* pImpl = Impl::getImpl(pBlock.get());
  try
  {
    BlockOperationStatus guard(Impl::kXrefReentered);
    ASSERT_FALSE(guard.isReentered(pImpl));
    throw KaError(eInvalidInput);
  }
  catch (const KaError&)
  {
  }
  EXPECT_EQ(pImpl->getFlags(Impl::kXrefReentered), 0);
}
