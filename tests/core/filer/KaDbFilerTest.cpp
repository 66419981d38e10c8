/*
 * Checks what the filer base classes do by themselves, using in-memory filers as concrete objects.
 * Calls qualified with a base class name skip the overrides and reach the base body. Most base
 * operations either throw eNotApplicable or fall back on a more general read or write, which the
 * log of the memory filer makes visible. The tests on the FilerClasses fixture look at the runtime
 * class registration, which has to go from parent to child and be undone in reverse.
 */
#include "KaDbDxfFiler.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"
#include "KaRxInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class FilerClasses : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The runtime comes first, since the class dictionary belongs to it, and KaDbFiler goes before
    // the two classes that name it as their parent.
    karxInitialize(&m_services);
    KaDbFiler::rxInit();
    KaDbDwgFiler::rxInit();
    KaDbDxfFiler::rxInit();
  }
  void TearDown() override
  {
    // Reverse order of SetUp: both children leave before their parent, and the runtime goes last.
    KaDbDxfFiler::rxUninit();
    KaDbDwgFiler::rxUninit();
    KaDbFiler::rxUninit();
    karxUninitialize();
  }
  KaRxSystemServices m_services;
};
} // namespace

TEST(KaDbFiler, WithoutControllerReportsNewestVersionAndNoDatabase)
{
  KaMemoryDwgFiler filer;
  // Starts at a different value, so the 55 below proves that the call filled it in. The pointer is
  // optional, as the second dwgVersion call shows.
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(filer.KaDbFiler::dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, 55);
  EXPECT_EQ(filer.KaDbFiler::dwgVersion(), 33);
  EXPECT_EQ(filer.KaDbFiler::database(), nullptr);
  EXPECT_EQ(filer.controller(), nullptr);
  EXPECT_EQ(filer.getAuditInfo(), nullptr);
  EXPECT_TRUE(filer.usesReferences());
  EXPECT_FALSE(filer.isPersistentMode());
  // Ignored without a controller.
  EXPECT_EQ(kaResultOf([&] { filer.addReference(KaDbObjectId::kNull, KaDb::kHardPointerRef); }), eOk);
}

TEST(KaDbFiler, StatusAndControllerAreNotApplicableInTheBase)
{
  KaMemoryDwgFiler filer;
  EXPECT_EQ(kaResultOf([&] { filer.filerStatus(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { filer.resetFilerStatus(); }), eNotApplicable);
  // Even a null controller is refused, so the base has no way to attach or detach one.
  EXPECT_EQ(kaResultOf([&] { filer.setController(nullptr); }), eNotApplicable);
}

TEST(KaDbDwgFiler, AddressTravelsAsEightBytes)
{
  KaMemoryDwgFiler filer;
  int target = 0;
  filer.wrAddress(&target);
  filer.wrAddress(nullptr);
  // Eight bytes for each address, the null one included, make 16. The value is the pointer itself,
  // so it has a meaning only within the running process.
  EXPECT_EQ(filer.bytes().size(), 16u);
  EXPECT_EQ(filer.log, (std::vector<std::string>{"wrBytes", "wrBytes"}));
  EXPECT_EQ(filer.rdAddress(), &target);
  EXPECT_EQ(filer.rdAddress(), nullptr);
  // Reading both addresses moves the position across all 16 bytes, from 0 to the end.
  EXPECT_EQ(filer.tell(), 16u);
}

TEST(KaDbDwgFiler, DefaultedOperationsGoThroughTheirGeneralForms)
{
  KaMemoryDwgFiler filer;
  filer.wrThickness(2.5);
  filer.wrExtrusion(KaGeVector3d(0, 0, 1));
  filer.wrDouble(-1.0);
  // The log names the general writer behind each call: thickness ends up in wrDouble and extrusion
  // in wrVector3d. The reads must follow in the same order, as the stream carries no tags to tell
  // the values apart.
  EXPECT_EQ(filer.log, (std::vector<std::string>{"wrDouble", "wrVector3d", "wrDouble"}));
  EXPECT_EQ(filer.rdThickness(), 2.5);
  EXPECT_EQ(filer.rdExtrusion(), KaGeVector3d(0, 0, 1));
  EXPECT_EQ(filer.rdDoubleNoCheck(), -1.0);
}

TEST(KaDbDxfFiler, BaseOperationsAreNotApplicable)
{
  KaMemoryDxfFiler filer;
  KaDbDxfFiler& base = filer;
  // The qualified names matter: a plain base.atEOF() would be dispatched to the memory filer's
  // override and not throw. filerStatus is called without one and gives the same error.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"seek", [&] { base.KaDbDxfFiler::seek(0, KaDb::kSeekFromStart); }},
      {"tell", [&] { base.KaDbDxfFiler::tell(); }},
      {"precision", [&] { base.KaDbDxfFiler::precision(); }},
      {"setPrecision", [&] { base.KaDbDxfFiler::setPrecision(6); }},
      {"atEOF", [&] { base.KaDbDxfFiler::atEOF(); }},
      {"atEndOfObject", [&] { base.KaDbDxfFiler::atEndOfObject(); }},
      {"atExtendedData", [&] { base.KaDbDxfFiler::atExtendedData(); }},
      {"atSubclassData", [&] { base.KaDbDxfFiler::atSubclassData(L"AcDbEntity"); }},
      {"atEmbeddedObjectStart", [&] { base.KaDbDxfFiler::atEmbeddedObjectStart(); }},
      {"nextItem", [&] { base.KaDbDxfFiler::nextItem(); }},
      {"pushBackItem", [&] { base.KaDbDxfFiler::pushBackItem(); }},
      {"filerStatus", [&] { base.filerStatus(); }},
  };
  for (const auto& [name, call] : calls)
    EXPECT_EQ(kaResultOf(call), eNotApplicable) << name;
  EXPECT_FALSE(base.KaDbDxfFiler::includesDefaultValues());
  // The base version does nothing and does not throw, so the filer still has no groups.
  base.KaDbDxfFiler::writeXDataStart();
  EXPECT_TRUE(filer.groups.empty());
}

TEST_F(FilerClasses, RegisteredUnderTheirNamesWithNothingToCreate)
{
  const struct
  {
    KaRxClass* pClass;
    const wchar_t* name;
    KaRxClass* pParent;
  } classes[] = {
      {KaDbFiler::desc(), L"KaDbFiler", KaRxObject::desc()},
      {KaDbDwgFiler::desc(), L"KaDbDwgFiler", KaDbFiler::desc()},
      {KaDbDxfFiler::desc(), L"KaDbDxfFiler", KaDbFiler::desc()},
  };
  for (const auto& c : classes)
  {
    ASSERT_NE(c.pClass, nullptr);
    EXPECT_EQ(c.pClass->name(), KaString(c.name));
    EXPECT_EQ(c.pClass->myParent(), c.pParent);
    EXPECT_TRUE(c.pClass->dxfName().isEmpty());
    EXPECT_TRUE(c.pClass->appName().isEmpty());
    // The filer classes are registered without a way to make instances, so create answers null
    // instead of an object.
    EXPECT_TRUE(c.pClass->create().isNull());
    EXPECT_EQ(karxClassDictionary()->getAt(c.name).get(), c.pClass);
  }
  KaMemoryDxfFiler dxf;
  // The memory filer adds no runtime class of its own, so isA answers the base it derives from.
  // Casting across to the sibling class gives null.
  EXPECT_EQ(dxf.isA(), KaDbDxfFiler::desc());
  EXPECT_TRUE(dxf.isKindOf(KaDbFiler::desc()));
  EXPECT_FALSE(KaDbDxfFiler::cast(&dxf).isNull());
  KaMemoryDwgFiler dwg;
  EXPECT_TRUE(KaDbDxfFiler::cast(&dwg).isNull());
}

TEST_F(FilerClasses, RegisteringTwiceOrRemovingTwiceFails)
{
  EXPECT_EQ(kaResultOf([] { KaDbDxfFiler::rxInit(); }), eExtendedError);
  KaDbDxfFiler::rxUninit();
  EXPECT_EQ(kaResultOf([] { KaDbDxfFiler::rxUninit(); }), eNotInitializedYet);
  // Registers the class again because TearDown removes it once more, and a second removal in a row
  // throws, as the line above shows.
  KaDbDxfFiler::rxInit();
}
