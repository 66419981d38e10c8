/*
 * Pins down how paths are spelt, taken apart and looked up on disk. The first two tests work on
 * text alone, apart from the current folder that relative paths are resolved against. The last one
 * makes real folders, a file and a broken link under a temporary root.
 */
#include "KaAppTestFiles.h"
#include "ZevPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

// Paths are spelt as the window has always shown them (as the widget library spells them).
TEST(Paths, CleanedAndAbsoluteAsTheWindowSpellsThem)
{
  const struct
  {
    const char* path;
    const char* cleaned;
  } cases[] = {
      {"/a//b/../c/.", "/a/c"}, {"//x//", "/x"},   {"/", "/"},       {"/..", "/.."}, {"w/..", "."},
      {"../loc/w/", "../loc/w"}, {"w/./sub//", "w/sub"}, {"a/../../b", "../b"}, {"", ""},
  };
  // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
  // stays: "../b". After the root it stays too, and an empty path stays empty instead of becoming
  // ".".
  for (const auto& c : cases)
    EXPECT_EQ(ZevPath::cleaned(c.path), c.cleaned) << c.path;

  char buffer[4096];
  ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
  const std::string here = buffer;
  EXPECT_EQ(ZevPath::absolute("w/"), here + "/w/"); // a trailing separator is kept
  EXPECT_EQ(ZevPath::absolute("./w/sub"), here + "/w/sub");
  EXPECT_EQ(ZevPath::absolute("/a/./b//"), "/a/b/");
  EXPECT_EQ(ZevPath::absoluteFolderOf("/a/b/c.dxf"), "/a/b");
  EXPECT_EQ(ZevPath::absoluteFolderOf("/c.dxf"), "/");
  EXPECT_EQ(ZevPath::joined("/a", "b.dxf"), "/a/b.dxf");
  EXPECT_EQ(ZevPath::joined("/", "b.dxf"), "/b.dxf");
}

TEST(Paths, NamesAndTexts)
{
  EXPECT_EQ(ZevPath::fileName("/a/b.c.dwg"), "b.c.dwg");
  EXPECT_EQ(ZevPath::completeBaseName("/a/b.c.dwg"), "b.c");
  EXPECT_EQ(ZevPath::completeBaseName("noext"), "noext");
  EXPECT_EQ(ZevPath::completeBaseName("dot."), "dot");
  EXPECT_EQ(ZevPath::replaced("*.DWG;*.DXF", ";", " ; "), "*.DWG ; *.DXF"); // a replacement is not looked at again
  EXPECT_EQ(ZevPath::replaced("ACADACAD14", "ACAD", ""), "14");
  EXPECT_EQ(ZevPath::upper("acad2018 dxf"), "ACAD2018 DXF");
  EXPECT_TRUE(ZevPath::endsWithIgnoringCase("a.DxF", ".dxf"));
  EXPECT_FALSE(ZevPath::endsWithIgnoringCase("dxf", ".dxf"));
  EXPECT_TRUE(ZevPath::containsIgnoringCase("*.DWG ; *.DXF", ".dwg"));
}

TEST(Paths, FoldersAndLinks)
{
  KaAppTestFiles files;
  const std::string root = files.narrow(QString());
  EXPECT_TRUE(ZevPath::makePath(root + "/a/b/c/"));
  EXPECT_TRUE(ZevPath::isDir(root + "/a/b/c"));
  EXPECT_TRUE(ZevPath::makePath(root + "/a/b")); // already there
  files.write(QStringLiteral("plain"), "file");
  EXPECT_FALSE(ZevPath::makePath(root + "/plain/sub"));
  EXPECT_TRUE(ZevPath::isFile(root + "/plain"));
  EXPECT_EQ(ZevPath::size(root + "/plain"), 4);
  ASSERT_EQ(::symlink("../nowhere.dxf", (root + "/a/broken.dxf").c_str()), 0);
  EXPECT_TRUE(ZevPath::isSymLink(root + "/a/broken.dxf"));
  // Existence is asked of the link's target, which is missing, while isSymLink looks at the link
  // itself.
  EXPECT_FALSE(ZevPath::exists(root + "/a/broken.dxf"));
  // The relative target counts from the link's own folder: root/a/../nowhere.dxf becomes
  // root/nowhere.dxf. It is worked out even though nothing is there, whereas canonical gives an
  // empty string.
  EXPECT_EQ(ZevPath::linkTarget(root + "/a/broken.dxf"), ZevPath::cleaned(root + "/nowhere.dxf"));
  EXPECT_EQ(ZevPath::canonical(root + "/a/broken.dxf"), "");
  EXPECT_TRUE(ZevPath::remove(root + "/a/broken.dxf"));
  EXPECT_FALSE(ZevPath::isSymLink(root + "/a/broken.dxf"));
}
