/*
 * Exercises a visual style object that keeps numbered properties, ids 0 to 57, each with a value
 * and an operation code. Some ids are stored in the face, edge and display parts, so the tests
 * write through the id table and read the part, or the other way round. The main rule checked is
 * that a table write stores the value alone, while a part setter switches on its modifier bit when
 * its second argument is true. Refused writes must leave both value and operation code as they
 * were. Further tests cover colour names, 16-bit wrapping, part copies and creation through the
 * class descriptors.
 */
#include "KaCmColor.h"
#include "KaCoreFixture.h"
#include "KaGiDisplayStyleImpl.h"
#include "KaGiEdgeStyleImpl.h"
#include "KaGiFaceStyleImpl.h"
#include "KaGiVisualStyleImpl.h"
#include "KaRxObjectImpl.h"

namespace
{
using StyleImplTest = KaCoreTest;

// Gives each caller a fresh style, so that no write from one check can be seen by another.
KaSmartPtr<KaGiVisualStyleImpl> newStyle()
{
  return KaRxObjectImpl<KaGiVisualStyleImpl>::createObject();
}

// Builds a colour with names as well as RGB. The names are the probe: they show whether a setter
// kept the whole colour or just its raw value.
KaCmColor named(KaUInt8 r, KaUInt8 g, KaUInt8 b)
{
  KaCmColor c;
  c.setRGB(r, g, b);
  c.setNames(L"Ochre", L"Pigments");
  return c;
}
} // namespace

// Takes the ids just outside both ends of the range, -1 and 58, through each form of write and
// read.
TEST_F(StyleImplTest, OutOfRangeIdsAreRefusedEverywhere)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  const KaGiVariant v(KaInt32(1));
  for (int id : {-1, 58})
  {
    EXPECT_FALSE(checkPropRange(id));
    EXPECT_FALSE(p->setTrait(id, 1)) << id;
    EXPECT_FALSE(p->setTrait(id, &v, 1)) << id;
    EXPECT_FALSE(p->setTrait(id, named(1, 2, 3), 1)) << id;
    // Both outputs are preloaded with values no default would explain, so a refused read that
    // still wrote to them would show up as something other than 2.5 and 42.
    KaGiVariant out(2.5);
    int op = 42;
    EXPECT_FALSE(p->trait(id, out, &op)) << id;
    EXPECT_EQ(out.asDouble(), 2.5);
    EXPECT_EQ(op, 42);
    // This form has no success flag; a refused id is told by an undefined variant, and by -1 from
    // operation().
    EXPECT_EQ(p->trait(id, &op).type(), KaGiVariant::kUndefined);
    EXPECT_EQ(op, 42);
    EXPECT_EQ(p->operation(id), -1);
  }
  // The first and last valid ids, which pin the range from the inside.
  EXPECT_TRUE(checkPropRange(0));
  EXPECT_TRUE(checkPropRange(57));
}

TEST_F(StyleImplTest, NewStyleHoldsTheDefaultsOfTheGraphicsSide)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  EXPECT_EQ(p->type(), 10);
  for (int id = 0; id < KaGiVisualStyle::kPropertyCount; ++id)
  {
    EXPECT_EQ(p->trait(id), KaGiVisualStyle::defaultValue(id)) << id;
    // Ids 51 and 52 start with operation 0 and the others with 1, so a loop that expects one value
    // for the whole table would fail.
    EXPECT_EQ(p->operation(id), id == 51 || id == 52 ? 0 : 1) << id;
  }
  EXPECT_EQ(p->faceStyle().monoColor().color(), KaCmEntityColor(255, 255, 255).color());
  EXPECT_EQ(p->edgeStyle().obscuredColor().colorMethod(), KaCmEntityColor::kNone);
  EXPECT_EQ(p->edgeStyle().edgeColor().colorMethod(), KaCmEntityColor::kForeground);
  // The edge-style-apply value has no property id, so its default can be checked on the part
  // alone.
  EXPECT_EQ(p->edgeStyle().edgeStyleApply(), 0);
  EXPECT_EQ(p->displayStyle().displaySettings(), 1u);
}

// Each part-held id written through the table lands in its part's field, and reads back alike.
TEST_F(StyleImplTest, PartIdsLiveInTheirParts)
{
  struct Case
  {
    int id;
    KaGiVariant value;
  };
  // The values include edges of the storage: -7 for id 21 needs a sign, and 65535 for id 23 is the
  // largest unsigned 16-bit number.
  const Case cases[] = {
      {0, KaGiVariant(KaInt32(3))},  {1, KaGiVariant(KaInt32(1))},  {2, KaGiVariant(KaInt32(2))},
      {3, KaGiVariant(KaInt32(4))},  {5, KaGiVariant(12.5)},        {7, KaGiVariant(KaInt32(2))},
      {8, KaGiVariant(KaInt32(6))},  {11, KaGiVariant(KaInt32(3))}, {12, KaGiVariant(KaInt32(4))},
      {13, KaGiVariant(0.5)},        {14, KaGiVariant(KaInt32(0))}, {16, KaGiVariant(0.25)},
      {17, KaGiVariant(KaInt32(3))}, {18, KaGiVariant(KaInt32(9))}, {19, KaGiVariant(KaInt32(1))},
      {21, KaGiVariant(KaInt32(-7))}, {22, KaGiVariant(KaInt32(4))}, {23, KaGiVariant(KaInt32(65535))},
      {24, KaGiVariant(true)},       {25, KaGiVariant(KaInt32(5))}, {26, KaGiVariant(0.75)},
      {27, KaGiVariant(KaInt32(3))}, {53, KaGiVariant(KaInt32(1))},
  };
  for (const Case& c : cases)
  {
    // A new style for each case, so that a value read back can come from this write alone.
    KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
    // Operation 5 differs from the starting 1, which proves that the code is stored along with the
    // value.
    ASSERT_TRUE(p->setTrait(c.id, &c.value, 5)) << c.id;
    int op = 0;
    EXPECT_EQ(p->trait(c.id, &op), c.value) << c.id;
    EXPECT_EQ(op, 5) << c.id;
  }
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  p->setTrait(17, KaInt32(3), 1);
  p->setTrait(26, 0.75, 1);
  p->setTrait(53, KaInt32(1), 1);
  // Read from the parts and not through the table: a table that kept its own copy would pass the
  // loop above but fail here.
  EXPECT_EQ(p->edgeStyle().edgeWidth(), 3);
  EXPECT_EQ(p->displayStyle().brightness(), 0.75);
  EXPECT_EQ(p->edgeStyle().wiggleAmount(), 1);
}

// The modifier bits can be seen through the table as well: id 14 reads the edge modifiers, which
// start at 8, and id 2 reads the face colour mode.
TEST_F(StyleImplTest, TableWritesNeverSwitchModifierBits)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  EXPECT_TRUE(p->setTrait(4, 0.3, 1));
  EXPECT_EQ(p->faceStyle().opacityLevel(), 0.3);
  EXPECT_EQ(p->faceStyle().faceModifiers(), 0u);
  // With the bit already on, the next write shows that the table does not clear it either.
  p->faceStyle().setFaceModifierFlag(1, true);
  EXPECT_TRUE(p->setTrait(4, 0.4, 1));
  EXPECT_EQ(p->faceStyle().faceModifiers(), 1u);

  EXPECT_TRUE(p->setTrait(17, KaInt32(3), 1));
  EXPECT_EQ(p->trait(14).asInt(), 8); // edge width bit 4 stays off
  // The part setter adds its bit to those present: 8 | 4 gives 12.
  p->edgeStyle().setEdgeWidth(3, true);
  EXPECT_EQ(p->trait(14).asInt(), 8 | 4);
  // With false the gap is stored, as id 22 then reads 2, but its bit 0x10 stays off and the
  // modifiers remain 12.
  p->edgeStyle().setHaloGap(2, false);
  EXPECT_EQ(p->trait(14).asInt(), 8 | 4);
  EXPECT_EQ(p->trait(22).asInt(), 2);

  EXPECT_TRUE(p->setTrait(6, KaCmEntityColor(1, 2, 3), 1));
  EXPECT_EQ(p->trait(2).asInt(), 0);
  // The same colour property set on the part with true moves the colour mode from 0 to 3, which
  // the table write above did not.
  p->faceStyle().setMonoColor(named(4, 5, 6), true);
  EXPECT_EQ(p->trait(2).asInt(), 3);
  EXPECT_EQ(p->trait(6).asColor().color(), KaCmEntityColor(4, 5, 6).color());
}

TEST_F(StyleImplTest, PartSettersSwitchOnTheirModifierWhenAsked)
{
  struct Case
  {
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*set)(KaGiEdgeStyleImpl&, bool);
    KaUInt32 bit;
  };
  const Case cases[] = {
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setOverhangAmount(3, on); }, 1},
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setJitterAmount(3, on); }, 2},
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setEdgeWidth(3, on); }, 4},
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setHaloGap(3, on); }, 0x10},
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setOpacityLevel(0.5, on); }, 0x80},
      {[](KaGiEdgeStyleImpl& e, bool on) { e.setWiggleAmount(3, on); }, 0x100},
  };
  for (const Case& c : cases)
  {
    KaStaticRxObject<KaGiEdgeStyleImpl> edge;
    // A new edge part does not start at zero, so the bits are cleared first; the equality below
    // then sees the one bit this setter adds.
    edge.setEdgeModifiers(0);
    c.set(edge, false);
    EXPECT_EQ(edge.edgeModifiers(), 0u) << c.bit;
    c.set(edge, true);
    EXPECT_EQ(edge.edgeModifiers(), c.bit) << c.bit;
  }
  KaStaticRxObject<KaGiEdgeStyleImpl> edge;
  edge.setEdgeModifiers(0);
  edge.setEdgeColor(named(1, 2, 3), true);
  EXPECT_EQ(edge.edgeModifiers(), 8u);
  EXPECT_EQ(edge.edgeColor().colorName(), KaString(L"Ochre"));

  KaStaticRxObject<KaGiFaceStyleImpl> face;
  // The two setters add bits 1 and 2, giving 3; clearing 2 afterwards must leave 1 behind.
  face.setSpecularAmount(10.0, true);
  face.setOpacityLevel(0.1, true);
  EXPECT_EQ(face.faceModifiers(), 3u);
  EXPECT_TRUE(face.isFaceModifierFlagSet(2));
  face.setFaceModifierFlag(2, false);
  EXPECT_EQ(face.faceModifiers(), 1u);

  KaStaticRxObject<KaGiDisplayStyleImpl> display;
  // Settings start at 1, so adding 6 gives 1 | 6 = 7, and bit 4 alone tests as set.
  display.setDisplaySettingsFlag(6, true);
  EXPECT_TRUE(display.isDisplaySettingsFlagSet(4));
  EXPECT_EQ(display.displaySettings(), 7u);
}

// Operation 9 is passed with each bad value, so a write that refused the value but stored the code
// would be caught.
TEST_F(StyleImplTest, ValuesOfTheWrongKindChangeNothing)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  // A real is not converted for the integer property 17, although 2.0 would fit without loss.
  const KaGiVariant real(2.0);
  EXPECT_FALSE(p->setTrait(17, &real, 9));
  EXPECT_EQ(p->trait(17).asInt(), 1);
  EXPECT_EQ(p->operation(17), 1);
  // The cast picks the variant form of setTrait, which has to refuse a null pointer.
  EXPECT_FALSE(p->setTrait(4, static_cast<const KaGiVariant*>(nullptr), 9));
  EXPECT_FALSE(p->setTrait(13, named(1, 2, 3), 9)); // a real property
  EXPECT_EQ(p->operation(13), 1);
}

TEST_F(StyleImplTest, ColoursThroughVariantAndColourForms)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  KaCmEntityColor index;
  // An indexed colour rather than RGB, so the raw value must come back with its method intact.
  index.setColorIndex(5);
  EXPECT_TRUE(p->setTrait(41, index, 3));
  KaGiVariant out;
  int op = 0;
  ASSERT_TRUE(p->trait(41, out, &op));
  EXPECT_EQ(out.type(), KaGiVariant::kColor);
  EXPECT_EQ(out.asColor().color(), index.color());
  EXPECT_EQ(op, 3);

  // The colour form keeps the names where the property holds its own colour, and only there.
  const KaCmColor ochre = named(200, 120, 30);
  for (int id : {6, 9, 10, 15, 20, 41, 44, 51})
  {
    EXPECT_TRUE(p->setTrait(id, ochre, 2)) << id;
    EXPECT_EQ(p->trait(id).asColor().color(), ochre.color()) << id;
    EXPECT_EQ(p->operation(id), 2) << id;
  }
  EXPECT_EQ(p->edgeStyle().silhouetteColor().colorName(), KaString(L"Ochre"));
  EXPECT_EQ(p->trait(2).asInt(), 0); // the mono colour never sets the colour mode from here
  // A variant write takes the raw value alone.
  EXPECT_TRUE(p->setTrait(20, KaCmEntityColor(1, 1, 1), 1));
  // The RGB write must also drop the earlier name, or "Ochre" would go on describing a colour that
  // is no longer held.
  EXPECT_EQ(p->edgeStyle().silhouetteColor().colorName(), KaString());
}

// A 2007 and a 2010 file of one style read back alike only when these keep their 16 bits.
TEST_F(StyleImplTest, SixteenBitTraitsKeepTheirWidth)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  // 70000 is 65536 + 4464, so the low 16 bits read back as 4464 for both id 21 and id 23.
  EXPECT_TRUE(p->setTrait(21, KaInt32(70000), 1));
  EXPECT_EQ(p->trait(21).asInt(), static_cast<KaInt16>(70000));
  // Negative numbers tell the two apart: -2 survives in the signed id 21, while -1 becomes 65535
  // in the unsigned id 23.
  EXPECT_TRUE(p->setTrait(21, KaInt32(-2), 1));
  EXPECT_EQ(p->trait(21).asInt(), -2);
  EXPECT_TRUE(p->setTrait(23, KaInt32(70000), 1));
  EXPECT_EQ(p->trait(23).asInt(), 70000 - 65536);
  EXPECT_TRUE(p->setTrait(23, KaInt32(-1), 1));
  EXPECT_EQ(p->trait(23).asInt(), 65535);
}

TEST_F(StyleImplTest, TypeAndCopiesOfParts)
{
  KaSmartPtr<KaGiVisualStyleImpl> p = newStyle();
  // An unknown type is refused and the style keeps type 10.
  EXPECT_FALSE(p->setType(99));
  EXPECT_EQ(p->type(), 10);
  EXPECT_TRUE(p->setType(4));
  EXPECT_EQ(p->type(), 4);
  EXPECT_TRUE(p->trait(28).asBoolean());

  // A second style is filled through its parts, and each part is then copied over whole, modifiers
  // and colour names included.
  KaSmartPtr<KaGiVisualStyleImpl> q = newStyle();
  q->edgeStyle().setEdgeWidth(7, true);
  q->edgeStyle().setEdgeStyleApply(2);
  q->faceStyle().setMonoColor(named(9, 9, 9), true);
  q->displayStyle().setShadowType(2);
  p->setEdgeStyle(q->edgeStyle());
  p->setFaceStyle(q->faceStyle());
  p->setDisplayStyle(q->displayStyle());
  EXPECT_EQ(p->trait(17).asInt(), 7);
  EXPECT_EQ(p->edgeStyleApply(), 2);
  EXPECT_EQ(p->faceStyle().monoColor().colorName(), KaString(L"Ochre"));
  EXPECT_EQ(p->trait(2).asInt(), 3);
  EXPECT_EQ(p->trait(27).asInt(), 2);
  // The edge-style-apply value is no property.
  for (int id = 0; id < KaGiVisualStyle::kPropertyCount; ++id)
    EXPECT_EQ(p->operation(id), id == 51 || id == 52 ? 0 : 1) << id;
}

TEST_F(StyleImplTest, ClassesAreRegisteredAndMakeObjects)
{
  struct Case
  {
    const wchar_t* name;
    KaRxClass* pClass;
    KaRxClass* pParent;
  };
  const Case cases[] = {
      {L"KaGiFaceStyleImpl", KaGiFaceStyleImpl::desc(), KaGiFaceStyle::desc()},
      {L"KaGiEdgeStyleImpl", KaGiEdgeStyleImpl::desc(), KaGiEdgeStyle::desc()},
      {L"KaGiDisplayStyleImpl", KaGiDisplayStyleImpl::desc(), KaGiDisplayStyle::desc()},
      {L"KaGiVisualStyleImpl", KaGiVisualStyleImpl::desc(), KaGiVisualStyle::desc()},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.pClass, nullptr) << c.name;
    EXPECT_EQ(c.pClass->name(), KaString(c.name));
    EXPECT_EQ(c.pClass->myParent(), c.pParent) << c.name;
    // Creation through the descriptor must yield an object whose isA() is the implementation class
    // itself and not its parent.
    KaRxObjectPtr pObject = c.pClass->create();
    ASSERT_FALSE(pObject.isNull()) << c.name;
    EXPECT_EQ(pObject->isA(), c.pClass) << c.name;
    EXPECT_TRUE(pObject->isKindOf(c.pParent)) << c.name;
  }
  KaSmartPtr<KaGiVisualStyleImpl> p = KaGiVisualStyleImpl::createObject();
  EXPECT_EQ(p->trait(5).asDouble(), 30.0);
  EXPECT_EQ(KaGiFaceStyleImpl::createObject()->monoColor().color(), KaCmEntityColor(255, 255, 255).color());
  // The cast hands back the same object, not a copy.
  EXPECT_EQ(KaSmartPtr<KaGiVisualStyleImpl>(KaGiVisualStyleImpl::cast(p.get())).get(), p.get());
}
