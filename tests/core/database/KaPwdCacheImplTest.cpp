/*
 * Exercises the password cache through its interface: what an iterator shows while passwords are
 * being added, and how a password is overwritten in its own storage. The tests add passwords and
 * read them back through an iterator, which looks into the cache's array and not into a copy of
 * it. The last test turns to the class registration of KaDbCrypt, which lasts from
 * kaInitializeViVeza until kaUninitializeViVeza.
 */
#include "KaDbCrypt.h"
#include "KaPwdCacheImpl.h"
#include "KaRxInit.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<KaString> listed(KaPwdCache& cache)
{
  std::vector<KaString> out;
  for (KaPwdIteratorPtr it = cache.newIterator(); !it->done(); it->next())
  {
    KaString p;
    it->get(p);
    out.push_back(p);
  }
  return out;
}
} // namespace

TEST(KaPwdCacheImpl, NewCacheIteratesNothingAndLeavesTheOutputAlone)
{
  KaPwdCachePtr pCache = KaPwdCacheImpl::createObject();
  KaPwdIteratorPtr it = pCache->newIterator();
  EXPECT_TRUE(it->done());
  KaString out = L"kept";
  it->get(out);
  EXPECT_EQ(out, KaString(L"kept"));
  it->next(); // past the end stays past the end
  EXPECT_TRUE(it->done());
}

TEST(KaPwdCacheImpl, KeepsEveryPasswordInOrderAcrossGrowth)
{
  KaPwdCachePtr pCache = KaPwdCacheImpl::createObject();
  std::vector<KaString> expected;
  // Equal passwords are not merged: both entries stay, in the order they were added.
  pCache->add(L"same");
  pCache->add(L"same");
  expected = {L"same", L"same"};
  for (int i = 0; i < 40; ++i)
  {
    // Short ones live inside the array, long ones on the heap.
    KaString p = i % 2 ? KaString().format(L"p%d", i) : KaString().format(L"a rather long password number %d", i);
    pCache->add(p);
    expected.push_back(p);
  }
  EXPECT_EQ(listed(*pCache), expected);
}

TEST(KaPwdCacheImpl, IteratorReadsTheLiveArrayAndKeepsTheCache)
{
  KaPwdCachePtr pCache = KaPwdCacheImpl::createObject();
  pCache->add(L"one");
  KaPwdIteratorPtr it = pCache->newIterator();
  it->next();
  EXPECT_TRUE(it->done());
  pCache->add(L"two"); // visible to the running iterator
  EXPECT_FALSE(it->done());
  // The test gives up its own pointer here, so the get() below works only if the iterator keeps
  // the cache alive.
  pCache.release();
  KaString p;
  it->get(p);
  EXPECT_EQ(p, KaString(L"two"));
}

TEST(KaPwdCacheImpl, WipeOverwritesInPlace)
{
  const struct
  {
    const wchar_t* text;
  } cases[] = {{L""}, {L"ab"}, {L"a password long enough for the heap"}};
  for (const auto& c : cases)
  {
    KaString secret(c.text);
    const wchar_t* before = secret.c_str();
    const int length = secret.getLength();
    KaPwdCacheImpl::wipe(secret);
    EXPECT_EQ(secret.c_str(), before); // same storage, not a new string
    // Stops on a changed length, because the loop below indexes up to the old one.
    ASSERT_EQ(secret.getLength(), length);
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(secret[i], L'\0');
  }
}

TEST(KaDbCrypt, RegisteredAsAnAbstractClass)
{
  KaRxSystemServices services;
  kaInitializeViVeza(&services);
  ASSERT_NE(KaDbCrypt::desc(), nullptr);
  EXPECT_EQ(KaDbCrypt::desc()->name(), KaString(L"KaDbCrypt"));
  // An abstract class is registered with no way to make objects, so both ways of creating one give
  // null.
  EXPECT_TRUE(KaDbCrypt::desc()->create().isNull());
  EXPECT_TRUE(KaDbCrypt::createObject().isNull());
  kaUninitializeViVeza();
  EXPECT_EQ(KaDbCrypt::desc(), nullptr);
}
