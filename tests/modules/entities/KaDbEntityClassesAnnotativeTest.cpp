// The annotative state of the entity classes that can be annotative: which classes carry it, the
// extended-data marker that makes one annotative, and the switch off.

#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbDimension.h"
#include "KaDbHatch.h"
#include "KaDbLine.h"
#include "KaDbMLeader.h"
#include "KaDbMText.h"
#include "KaDbAttribute.h"
#include "KaDbText.h"
#include "KaEntityClassFixture.h"
#include "KaResBuf.h"

class Annotative : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    if (!KaDbAnnotativeObjectPE::desc())
      GTEST_SKIP() << "the core's annotation classes are not started in this fixture";
  }
};

TEST_F(Annotative, TheAnnotativeKindsCarryTheExtension)
{
  struct Case
  {
    KaRxClass* pClass;
    bool carries;
  } cases[] = {{KaDbText::desc(), true},      {KaDbAttribute::desc(), true}, {KaDbMText::desc(), true},
               {KaDbDimension::desc(), true}, {KaDbHatch::desc(), true},     {KaDbMLeader::desc(), true},
               {KaDbLine::desc(), false}};
  for (const Case& c : cases)
    EXPECT_EQ(KaDbAnnotativeObjectPE::of(c.pClass) != nullptr, c.carries) << c.pClass->name().toUtf8();
  // The context data classes come with the module.
  EXPECT_NE(KaDbBlkRefObjectContextData::desc(), nullptr);
}

TEST_F(Annotative, TheMarkerOfExtendedDataMakesTextAnnotative)
{
  KaDbTextPtr pText = KaDbText::createObject();
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pText.get());
  ASSERT_NE(pX, nullptr);
  EXPECT_FALSE(pX->annotative(pText.get()));
  EXPECT_FALSE(pX->annotative(nullptr));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcadAnnotative"));
  KaResBuf* pLast = pChain.get();
  for (KaResBufPtr pItem : {KaResBuf::newRb(1000, KaString(L"AnnotativeData")), KaResBuf::newRb(1002, KaString(L"{")),
                            KaResBuf::newRb(1070, KaInt16(1)), KaResBuf::newRb(1070, KaInt16(1)),
                            KaResBuf::newRb(1002, KaString(L"}"))})
  {
    pLast->setNext(pItem.get());
    pLast = pItem.get();
  }
  pText->setXData(pChain.get());
  EXPECT_TRUE(pX->annotative(pText.get()));
  // Switching on needs a drawing's current scale; off takes the marker away.
  EXPECT_EQ(pX->setAnnotative(pText.get(), true), eNoDatabase);
  EXPECT_EQ(pX->setAnnotative(pText.get(), false), eOk);
  EXPECT_FALSE(pX->annotative(pText.get()));
  EXPECT_TRUE(pText->xData(L"AcadAnnotative").isNull());
  EXPECT_EQ(pX->setAnnotative(nullptr, false), eNullObjectPointer);
}
