// The records' store of a DWG save: what it took stays where it is, whole, as blocks are added.
#include "KaDwgRecordStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DwgRecordStore, RecordsStayWholeAndInPlaceAcrossBlocks)
{
  // Sizes around the block of 16: one that fills it, ones that do not fit its rest, one larger than a block.
  KaDwgRecordStore store(16);
  const std::vector<std::size_t> sizes = {5, 11, 1, 7, 9, 16, 0, 40, 3, 15, 2};
  std::vector<std::string> given;
  std::vector<const char*> at;
  std::size_t total = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i)
  {
    std::string record(sizes[i], '\0');
    for (std::size_t k = 0; k < record.size(); ++k)
      record[k] = static_cast<char>('a' + (i * 7 + k) % 26);
    at.push_back(store.add(record.data(), record.size()));
    given.push_back(record);
    total += record.size();
  }
  for (std::size_t i = 0; i < sizes.size(); ++i)
    EXPECT_EQ(std::string(at[i], given[i].size()), given[i]) << "record " << i;
  EXPECT_EQ(store.size(), total);
  // 5+11 | 1+7 (9 does not fit) | 9 | 16+0 | 40 | 3 | 15 | 2
  EXPECT_EQ(store.blockCount(), 8u);
  store.clear();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.blockCount(), 0u);
  const char* p = store.add("xyz", 3);
  EXPECT_EQ(std::string(p, 3), "xyz");
}
