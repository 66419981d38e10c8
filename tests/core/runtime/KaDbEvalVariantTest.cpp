/*
 * Checks the variant that holds one typed value together with a result type code: conversion,
 * comparison, text form, storage in DWG and DXF, and building from a chain of result buffers.
 * Equality and order look at the data type and the value, while the code can differ between equal
 * variants. The storage tests write to a memory filer and read the values back in the same order,
 * since neither form can be read out of step. The last test reaches the same comparison and text
 * through the property system's value type.
 */
#include "KaCoreFixture.h"
#include "KaDbEvalVariant.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

namespace
{
using EvalVariant = KaCoreTest;

TEST_F(EvalVariant, RealsRoundHalfUpAndOverflowIsRefused)
{
  KaDbEvalVariant v(2.5);
  EXPECT_EQ(v.restype(), 40);
  EXPECT_EQ(v.getType(), KaDbEvalVariant::kReal);
  // The results fit floor(x + 0.5): 2.5 becomes floor(3.0) = 3, and -2.5 becomes floor(-2.0) = -2,
  // so halves go up and not away from zero.
  EXPECT_EQ(v.getAsInt(), 3);
  EXPECT_EQ(KaDbEvalVariant(-2.5).getAsInt(), -2);
  // 3000000000 is above 2147483647, the largest 32-bit integer, so the conversion throws instead
  // of wrapping round.
  EXPECT_EQ(kaResultOf([] { KaDbEvalVariant(3000000000.0).getAsInt(); }), eInvalidResBuf);
}

TEST_F(EvalVariant, StringsFromConstructionAndAssignment)
{
  KaDbEvalVariant made(KaString(L"text"));
  KaDbEvalVariant assigned;
  assigned = KaString(L"text");
  EXPECT_EQ(made.restype(), 1);
  // Construction gives code 1 and assignment gives 5005, yet the two variants compare equal below:
  // the code takes no part in equality.
  EXPECT_EQ(assigned.restype(), 5005);
  EXPECT_EQ(made.getType(), KaDbEvalVariant::kString);
  EXPECT_TRUE(made == assigned);
}

TEST_F(EvalVariant, OrderByDataTypeThenValue)
{
  // The data type is compared before the value, so 5 ranks above 100.0. Values decide only between
  // variants of one type, as in the next line.
  EXPECT_TRUE(KaDbEvalVariant(KaInt16(5)) > KaDbEvalVariant(100.0)) << "16-bit is above real";
  EXPECT_TRUE(KaDbEvalVariant(KaInt64(2)) > KaDbEvalVariant(KaInt64(1)));
  // Values compare by value: two nulls are equal, as are two copies of any value.
  KaDbEvalVariant a, b;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  struct Case
  {
    KaDbEvalVariant value;
  } cases[] = {{KaDbEvalVariant(KaInt64(5000000000))}, {KaDbEvalVariant(KaGePoint2d(1, 2))},
               {KaDbEvalVariant(KaGePoint3d(1, 2, 3))}, {KaDbEvalVariant(7.25)}};
  for (const Case& c : cases)
  {
    KaDbEvalVariant copy(c.value);
    EXPECT_TRUE(copy == c.value) << c.value.toString().c_str();
    EXPECT_EQ(copy.getType(), c.value.getType());
  }
}

TEST_F(EvalVariant, Texts)
{
  struct Case
  {
    KaDbEvalVariant value;
    const wchar_t* text;
  } cases[] = {{KaDbEvalVariant(0.1), L"0.1"},
               {KaDbEvalVariant(KaGePoint3d(1, 2, 3)), L"1 2 3"},
               {KaDbEvalVariant(KaInt64(5000000000)), L"5000000000"},
               {KaDbEvalVariant(KaGePoint2d(1.5, 2)), L"1.5 2"},
               {KaDbEvalVariant(KaInt16(-4)), L"-4"},
               {KaDbEvalVariant(), L""}};
  for (const Case& c : cases)
    EXPECT_EQ(c.value.toString(), KaString(c.text));
}

TEST_F(EvalVariant, DwgRoundTripKeepsEveryDataType)
{
  // One value of each data type under test, with the null last, so that the marker written after
  // them also shows whether a null is read with its right length.
  const KaDbEvalVariant values[] = {KaDbEvalVariant(KaInt16(7)),       KaDbEvalVariant(KaInt64(5000000000)),
                                    KaDbEvalVariant(KaGePoint2d(1, 2)), KaDbEvalVariant(KaGePoint3d(1, 2, 3)),
                                    KaDbEvalVariant(2.5),              KaDbEvalVariant(KaString(L"s")),
                                    KaDbEvalVariant()};
  KaMemoryDwgFiler filer;
  for (const KaDbEvalVariant& v : values)
    v.dwgOutFields(&filer);
  filer.wrInt16(0x55); // whatever follows stays in step
  filer.rewind();
  for (const KaDbEvalVariant& v : values)
  {
    KaDbEvalVariant back;
    back.dwgInFields(&filer);
    EXPECT_EQ(back.getType(), v.getType()) << v.toString().c_str();
    EXPECT_TRUE(back == v) << v.toString().c_str();
    // A null has no code of its own to restore and comes back with kNullCode; the other values
    // keep the code they were written with.
    EXPECT_EQ(back.restype(), v.getType() == KaDbEvalVariant::kNull ? KaDbEvalVariant::kNullCode : v.restype());
  }
  EXPECT_EQ(filer.rdInt16(), 0x55);
}

TEST_F(EvalVariant, DxfNullMarkerAnd64BitRoundTrip)
{
  KaMemoryDxfFiler out;
  KaDbEvalVariant().dxfOutFields(&out);
  KaDbEvalVariant(KaInt64(-3)).dxfOutFields(&out);
  ASSERT_EQ(out.groups.size(), 2u);
  EXPECT_EQ(out.groups[0].code, 309);
  // A null is written as a marker text, which dxfInFields has to recognize again to tell it from
  // an ordinary string.
  EXPECT_EQ(out.groups[0].text, KaString(L"AcDbEvalVariant NULL = -9999"));
  KaMemoryDxfFiler in;
  in.groups = out.groups;
  // Starts out as a real, so the null type checked below can only come from reading the marker.
  KaDbEvalVariant null(2.0), big;
  null.dxfInFields(&in);
  big.dxfInFields(&in);
  EXPECT_EQ(null.getType(), KaDbEvalVariant::kNull);
  EXPECT_EQ(null.restype(), -9999);
  EXPECT_TRUE(big == KaDbEvalVariant(KaInt64(-3)));
}

TEST_F(EvalVariant, ChainAssignmentAndSetters)
{
  KaResBufPtr pChain = KaResBuf::newRb(1, KaString(L"a"));
  // The temporary smart pointer ends with this statement, so the chain has to hold its own
  // reference to the new link.
  pChain->setNext(KaResBuf::newRb(40, 1.5).get());
  pChain->next()->setNext(KaResBuf::newRb(290, true).get());
  // Building from the head converts the whole chain: the later links are reached through next() as
  // variants themselves.
  KaDbEvalVariant v(pChain.get());
  EXPECT_EQ(v.getString(), KaString(L"a"));
  KaSmartPtr<KaDbEvalVariant> pSecond = KaDbEvalVariant::cast(v.next().get());
  ASSERT_FALSE(pSecond.isNull());
  EXPECT_EQ(pSecond->restype(), 40);
  EXPECT_DOUBLE_EQ(pSecond->getDouble(), 1.5);
  KaSmartPtr<KaDbEvalVariant> pThird = KaDbEvalVariant::cast(pSecond->next().get());
  ASSERT_FALSE(pThird.isNull());
  EXPECT_EQ(pThird->getType(), KaDbEvalVariant::kNull) << "a flag is no variant value";

  KaDbEvalVariant ref(KaInt16(1));
  // The refused setter must leave the old value in place, which the type check on the next line
  // confirms.
  EXPECT_EQ(ref.setValue(1005, KaDbObjectId()), eNotApplicable);
  EXPECT_EQ(ref.getType(), KaDbEvalVariant::kShort);
  double d = 0;
  // Reading is strict about the type: a 16-bit value is not converted to a double here, unlike
  // getAsInt on a real.
  EXPECT_EQ(ref.getValue(d), eWrongObjectType);
  EXPECT_EQ(KaDbEvalVariant::init(2.0)->getType(), KaDbEvalVariant::kReal);
}
} // namespace

#include "KaDbEvalVariantValueType.h"

// The property system's view of variants: one value type, copied by the variant's operations, equal and
// printed as the variant is; a null value has no text.
TEST_F(EvalVariant, ValueTypeComparesAndPrintsVariants)
{
  const KaRxValueType& type = KaRxValueType::Desc<KaDbEvalVariant>::value();
  // Two calls must give the same object, because value types are told apart by address.
  EXPECT_EQ(&type, &KaRxValueType::Desc<KaDbEvalVariant>::value());
  EXPECT_EQ(type.name(), KaString(L"KaDbEvalVariant"));
  EXPECT_FALSE(type.isBlittable());
  KaDbEvalVariant a, b, c;
  a.setValue(40, 1.5);
  b.setValue(40, 1.5);
  c.setValue(40, 2.5);
  EXPECT_TRUE(type.subEqualTo(&a, &b));
  EXPECT_FALSE(type.subEqualTo(&a, &c));
  EXPECT_EQ(type.toString(&a), a.toString());
  try
  {
    type.toString(nullptr);
    FAIL() << "a null value printed";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.detail(), KaString(L"Value instance is null"));
  }
  KaRxValueType::Desc<KaDbEvalVariant>::del();
  // A second removal finds nothing left to remove and has to pass quietly.
  KaRxValueType::Desc<KaDbEvalVariant>::del();
}
