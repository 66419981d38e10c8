#include "KaBitSet.h"
#include "KaRefCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(KaInterlockedSetField, ReplacesOnlyTheBitsOfTheMask)
{
  struct Case
  {
    KaUInt32 before, mask, value, after;
  } cases[] = {
      {0x00000000u, 0x00000008u, 0xFFFFFFFFu, 0x00000008u}, // set one bit
      {0xFFFFFFFFu, 0x00000008u, 0x00000000u, 0xFFFFFFF7u}, // clear one bit
      {0x12345678u, 0x0000FF00u, 0x0000AB00u, 0x1234AB78u}, // a field of several bits
      {0x12345678u, 0x00000000u, 0xFFFFFFFFu, 0x12345678u}, // empty mask: nothing changes
      {0x12345678u, 0xFFFFFFFFu, 0x87654321u, 0x87654321u}, // whole word
      {0x00000000u, 0x000000F0u, 0x0000000Fu, 0x00000000u}, // value bits outside the mask are ignored
  };
  for (const Case& c : cases)
  {
    volatile KaUInt32 field = c.before;
    EXPECT_EQ(KaInterlockedSetField(&field, c.mask, c.value), c.before);
    EXPECT_EQ(field, c.after) << std::hex << c.before << " " << c.mask << " " << c.value;

    KaBitSet bits(c.before);
    EXPECT_EQ(bits.setFlagsSync(c.value, c.mask), c.before);
    EXPECT_EQ(bits.flags(), c.after);
    KaBitSet plain(c.before);
    plain.setFlags(c.value, c.mask);
    EXPECT_EQ(plain.flags(), c.after);
  }
}

// Every thread owns some bits of one shared word and sets and clears them over and over. No other
// thread touches a thread's own bits, so once it set them they must read back set until it clears them:
// an update lost to a neighbour's stale write shows as a bit found clear.
TEST(KaInterlockedSetField, ThreadsSharingAWordKeepEveryBit)
{
  struct Case
  {
    std::vector<KaUInt32> masks; // one per thread; each ends set
    KaUInt32 untouched;          // bits no thread owns, set before and expected after
  } cases[] = {
      {{0x1u, 0x2u, 0x4u, 0x8u}, 0x80000000u},
      {{0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x7F000000u}, 0x80000000u},
      {{0x8u, 0x400u, 0x20000000u, 0x40u, 0x20u, 0x1u, 0x100u, 0x2u}, 0x00010000u},
  };
  for (const Case& c : cases)
  {
    KaBitSet word(c.untouched);
    volatile KaUInt32 field = c.untouched;
    std::atomic<int> waiting{static_cast<int>(c.masks.size())};
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (KaUInt32 mask : c.masks)
    {
      threads.emplace_back([&, mask] {
        // All threads start together, so that their updates really meet.
        --waiting;
        while (waiting.load() > 0)
          std::this_thread::yield();
        for (int i = 0; i < 100000; ++i)
        {
          KaInterlockedSetField(&field, mask, mask);
          word.setFlagsSync(mask, mask);
          if ((field & mask) != mask || word.flagsSync(mask) != mask)
            ++lost;
          KaInterlockedSetField(&field, mask, 0);
          word.setFlagsSync(0, mask);
          if ((field & mask) != 0 || word.flagsSync(mask) != 0)
            ++lost;
        }
        KaInterlockedSetField(&field, mask, mask);
        word.setFlagsSync(mask, mask);
      });
    }
    for (std::thread& t : threads)
      t.join();
    EXPECT_EQ(lost.load(), 0);
    KaUInt32 expected = c.untouched;
    for (KaUInt32 mask : c.masks)
      expected |= mask;
    EXPECT_EQ(field, expected);
    EXPECT_EQ(word.flagsSync(), expected);
  }
}
