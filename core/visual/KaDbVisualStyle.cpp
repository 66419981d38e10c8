/*
 * Stores a visual style in drawings and gives access to its properties. The values live in a
 * graphics-side property set held by the implementation object; the database class checks the open
 * state, forwards to that set and turns a refused property into an exception. Filing goes from the
 * field methods through the class description to StyleSteps, which picks a layout by the filer's
 * version: the old fixed order, the first 28 properties with operations, or the full set. DWG and
 * the full DXF layout carry no ids, so reader and writer must keep the same order.
 */
#include "KaDbVisualStyle.h"
#include "KaCmColor.h"
#include "KaDbClassDescription.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbVisualStyleImpl.h"
#include "KaGiVisualStyleTraits.h"
#include "KaRxObjectImpl.h"

#include <cmath>

namespace
{
using Props = KaGiVisualStyleImpl;

// The version whose layouts the filing switches at: up to 2007 no operations, 2010 the first 28
// properties with theirs, 2013 on all 58.
constexpr int kLastOldLayout = KaDb::kDHL_2007;
// One below kDHL_2013 and compared with >=, so the version value just under 2013 takes the full
// layout too.
constexpr int kFirstFullLayout = KaDb::kDHL_2013 - 1;

KaCmColor colorOf(const Props& props, int id)
{
  return props.colorOf(id);
}

// A group of the DXF layout before 2013, in file order.
enum class Form
{
  kInt16,
  kInt32,
  kReal,
  kBool,
  kColor,      // a property colour in slot code - 62
  kIndexFive,  // a colour of index 5 in slot 0, no property
  kStyleApply, // the edge-style-apply value, up to 2007 only
};

struct Group
{
  int code;
  // -1 for a group that stands for no property; such a group has no operation after it either.
  int id;
  Form form;
};

// dxfOut writes the rows from first to last, while dxfIn looks a row up by its code, so a code may
// stand here only once. The rows cover ids 0 to 27. A colour's slot comes from its code: 67 is
// slot 5, for id 20.
constexpr Group kGroups[] = {
    {71, 0, Form::kInt16},   {72, 1, Form::kInt16},      {73, 2, Form::kInt16},   {90, 3, Form::kInt32},
    {40, 4, Form::kReal},    {41, 5, Form::kReal},       {62, -1, Form::kIndexFive}, {63, 6, Form::kColor},
    {74, 7, Form::kInt16},   {91, 8, Form::kInt32},      {64, 9, Form::kColor},   {65, 10, Form::kColor},
    {75, 11, Form::kInt16},  {175, 12, Form::kInt16},    {42, 13, Form::kReal},   {92, 14, Form::kInt32},
    {66, 15, Form::kColor},  {43, 16, Form::kReal},      {76, 17, Form::kInt16},  {77, 18, Form::kInt16},
    {78, 19, Form::kInt16},  {67, 20, Form::kColor},     {79, 21, Form::kInt16},  {170, 22, Form::kInt16},
    {171, 23, Form::kInt16}, {290, 24, Form::kBool},     {174, -1, Form::kStyleApply}, {93, 25, Form::kInt32},
    {44, 26, Form::kReal},   {173, 27, Form::kInt16},
};

// Null for a code outside the layout, which dxfIn then skips.
const Group* groupOf(int code)
{
  for (const Group& g : kGroups)
    if (g.code == code)
      return &g;
  return nullptr;
}

// Asked before each nextItem, so that reading stops at the end of the object and leaves extended
// data alone.
bool atEnd(KaDbDxfFiler* pFiler)
{
  return pFiler->atEOF() || pFiler->atEndOfObject() || pFiler->atExtendedData();
}

// The operation that may follow a value (from 2010 on).
void readOperation(KaDbDxfFiler* pFiler, Props& props, int id)
{
  // Up to 2007 no operation is filed, so nothing is read and the property keeps the operation it
  // was set with.
  if (pFiler->dwgVersion() <= kLastOldLayout || atEnd(pFiler))
    return;
  // The operation may be absent. The group met in its place is the next value and goes back to be
  // read as such.
  if (pFiler->nextItem() == 176)
  {
    const KaInt16 op = pFiler->rdInt16();
    // With id -1 the operation is read to get past it and then dropped.
    if (id >= 0)
      props.setTrait(id, static_cast<int>(op));
  }
  else
    pFiler->pushBackItem();
}

// The code tells the type and not the property: two integers in a row both come as 90. dxfInChain
// therefore has to count the values to know their ids.
void writeValueDxf(const Props& props, int id, KaDbDxfFiler* pFiler)
{
  const KaGiVariant v = props.trait(id);
  switch (KaGiVisualStyle::propertyType(id))
  {
  case KaGiVariant::kBoolean:
    pFiler->wrBool(290, v.asBoolean());
    break;
  case KaGiVariant::kInt:
    pFiler->wrInt32(90, v.asInt());
    break;
  case KaGiVariant::kDouble:
    pFiler->wrDouble(40, v.asDouble());
    break;
  case KaGiVariant::kColor:
    colorOf(props, id).dxfOut(pFiler, 0);
    break;
  default:
    pFiler->wrString(1, v.asString());
    break;
  }
}

// Nothing in the stream names the property or its type. readValueDwg must be called for the same
// ids in the same order, and the two switches must agree.
void writeValueDwg(const Props& props, int id, KaDbDwgFiler* pFiler)
{
  const KaGiVariant v = props.trait(id);
  switch (KaGiVisualStyle::propertyType(id))
  {
  case KaGiVariant::kBoolean:
    pFiler->wrBool(v.asBoolean());
    break;
  case KaGiVariant::kInt:
    pFiler->wrInt32(v.asInt());
    break;
  case KaGiVariant::kDouble:
    pFiler->wrDouble(v.asDouble());
    break;
  case KaGiVariant::kColor:
    colorOf(props, id).dwgOut(pFiler);
    break;
  default:
    pFiler->wrString(v.asString());
    break;
  }
}

// Sets the value under the operation the property already has. The newer layouts then put the
// filed operation over it; the old layout has none to read.
void readValueDwg(Props& props, int id, KaDbDwgFiler* pFiler)
{
  switch (KaGiVisualStyle::propertyType(id))
  {
  case KaGiVariant::kBoolean:
    props.setTrait(id, pFiler->rdBool(), props.operation(id));
    break;
  case KaGiVariant::kInt:
    props.setTrait(id, pFiler->rdInt32(), props.operation(id));
    break;
  case KaGiVariant::kDouble:
    props.setTrait(id, pFiler->rdDouble(), props.operation(id));
    break;
  case KaGiVariant::kColor:
  {
    KaCmColor color;
    color.dwgIn(pFiler);
    props.setTrait(id, color, props.operation(id));
    break;
  }
  default:
    props.setTrait(id, pFiler->rdString(), props.operation(id));
    break;
  }
}

// The layout up to 2007, in its own order and widths.
struct OldField
{
  int id; // -1: the edge-style-apply value
  // How the value is stored, which can differ from the property's own type. kNone marks the
  // colours, which take the default case and so go through readValueDwg and writeValueDwg.
  KaDbDwgOp op;
};

// Each row is one place in the stream, for reading and writing alike. Id 3 comes after 6, and 12
// after the edge-style-apply value, so sorting the rows by id would break the layout. Widths
// matter as much: id 22 takes 8 bits and id 23 takes 16.
constexpr OldField kOldDwg[] = {
    {0, KaDbDwgOp::kInt32},  {1, KaDbDwgOp::kInt32},  {2, KaDbDwgOp::kInt32},  {4, KaDbDwgOp::kDouble},
    {5, KaDbDwgOp::kDouble}, {6, KaDbDwgOp::kNone},   {3, KaDbDwgOp::kInt32},  {7, KaDbDwgOp::kInt32},
    {8, KaDbDwgOp::kInt32},  {9, KaDbDwgOp::kNone},   {10, KaDbDwgOp::kNone},  {11, KaDbDwgOp::kInt32},
    {13, KaDbDwgOp::kDouble}, {14, KaDbDwgOp::kInt32}, {15, KaDbDwgOp::kNone}, {16, KaDbDwgOp::kDouble},
    {17, KaDbDwgOp::kInt16}, {18, KaDbDwgOp::kInt16}, {19, KaDbDwgOp::kInt32}, {20, KaDbDwgOp::kNone},
    {21, KaDbDwgOp::kInt16}, {22, KaDbDwgOp::kUInt8}, {23, KaDbDwgOp::kInt16}, {24, KaDbDwgOp::kBool},
    {-1, KaDbDwgOp::kInt16}, {12, KaDbDwgOp::kInt16}, {25, KaDbDwgOp::kInt32}, {26, KaDbDwgOp::kInt32},
    {27, KaDbDwgOp::kInt32},
};

struct StyleSteps
{
  // The description and the type lead in all layouts; after them the version selects the branch.
  static KaResult dwgIn(KaDbVisualStyle* pStyle, KaDbDwgFiler* pFiler)
  {
    KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(pStyle);
    Props& props = pImpl->props();
    pImpl->m_description = pFiler->rdString();
    props.setTypeOnly(pFiler->rdInt32());
    const int version = pFiler->dwgVersion();
    if (version > kLastOldLayout)
    {
      // Read for its place and dropped: the version, not the marker, sets how many properties
      // follow.
      pFiler->rdInt16(); // layout marker
      pImpl->m_internalUseOnly = pFiler->rdBool();
      // 28 covers ids 0 to 27. The properties after them then keep what they held before the read.
      const int last = version >= kFirstFullLayout ? KaGiVisualStyle::kPropertyCount : 28;
      for (int id = 0; id < last; ++id)
      {
        readValueDwg(props, id, pFiler);
        // Called without a value, setTrait changes the operation and leaves the value just read.
        props.setTrait(id, static_cast<int>(pFiler->rdInt16()));
      }
      return eOk;
    }
    for (const OldField& f : kOldDwg)
    {
      if (f.id < 0)
      {
        props.setEdgeStyleApply(pFiler->rdInt16());
        continue;
      }
      // This layout files no operations, so the present one is passed back with the value.
      const int op = props.operation(f.id);
      switch (f.op)
      {
      case KaDbDwgOp::kInt32:
        // Id 26 is a real that this layout stores as an integer. The casts here and below choose
        // the setTrait overload, and with it the type the property is given.
        if (f.id == 26)
          props.setTrait(f.id, static_cast<double>(pFiler->rdInt32()), op);
        else
          props.setTrait(f.id, pFiler->rdInt32(), op);
        break;
      case KaDbDwgOp::kInt16:
        props.setTrait(f.id, static_cast<KaInt32>(pFiler->rdInt16()), op);
        break;
      case KaDbDwgOp::kUInt8:
        props.setTrait(f.id, static_cast<KaInt32>(pFiler->rdUInt8()), op);
        break;
      case KaDbDwgOp::kDouble:
        props.setTrait(f.id, pFiler->rdDouble(), op);
        break;
      case KaDbDwgOp::kBool:
        props.setTrait(f.id, pFiler->rdBool(), op);
        break;
      default:
        readValueDwg(props, f.id, pFiler);
        break;
      }
    }
    // The real stands here in 2007 alone; for an earlier version nothing is taken from the stream
    // and the member becomes 0.0. dwgOut uses the same condition, without which the flag after it
    // would be misread.
    pImpl->m_legacyReal = version == KaDb::kDHL_2007 ? pFiler->rdDouble() : 0.0;
    pImpl->m_internalUseOnly = pFiler->rdBool();
    return eOk;
  }

  // Has to mirror dwgIn field for field, as the stream has no marks to find the place again.
  static void dwgOut(const KaDbVisualStyle* pStyle, KaDbDwgFiler* pFiler)
  {
    const KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(pStyle);
    const Props& props = pImpl->props();
    pFiler->wrString(pImpl->m_description);
    pFiler->wrInt32(props.type());
    const int version = pFiler->dwgVersion();
    if (version > kLastOldLayout)
    {
      pFiler->wrInt16(2);
      pFiler->wrBool(pImpl->m_internalUseOnly);
      const int last = version >= kFirstFullLayout ? KaGiVisualStyle::kPropertyCount : 28;
      for (int id = 0; id < last; ++id)
      {
        writeValueDwg(props, id, pFiler);
        pFiler->wrInt16(static_cast<KaInt16>(props.operation(id)));
      }
      return;
    }
    for (const OldField& f : kOldDwg)
    {
      if (f.id < 0)
      {
        pFiler->wrInt16(static_cast<KaInt16>(props.edgeStyleApply()));
        continue;
      }
      const KaGiVariant v = props.trait(f.id);
      switch (f.op)
      {
      case KaDbDwgOp::kInt32:
        // The fraction of id 26 is cut off toward zero: 2.75 is written as 2 and comes back as
        // 2.0, and -2.75 is written as -2.
        pFiler->wrInt32(f.id == 26 ? static_cast<KaInt32>(std::trunc(v.asDouble())) : v.asInt());
        break;
      case KaDbDwgOp::kInt16:
        pFiler->wrInt16(static_cast<KaInt16>(v.asInt()));
        break;
      case KaDbDwgOp::kUInt8:
        pFiler->wrUInt8(static_cast<KaUInt8>(v.asInt()));
        break;
      case KaDbDwgOp::kDouble:
        pFiler->wrDouble(v.asDouble());
        break;
      case KaDbDwgOp::kBool:
        pFiler->wrBool(v.asBoolean());
        break;
      default:
        writeValueDwg(props, f.id, pFiler);
        break;
      }
    }
    if (version == KaDb::kDHL_2007)
      pFiler->wrDouble(pImpl->m_legacyReal);
    pFiler->wrBool(pImpl->m_internalUseOnly);
  }

  // Writes one of three layouts. The full one is a chain of values and operations told apart by
  // position. The other two follow kGroups: one has operations and the flag in front, the other
  // has no operations and puts the flag and the 45 real at the end.
  static void dxfOut(const KaDbVisualStyle* pStyle, KaDbDxfFiler* pFiler)
  {
    const KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(pStyle);
    const Props& props = pImpl->props();
    const int version = pFiler->dwgVersion();
    pFiler->wrString(2, pImpl->m_description);
    pFiler->wrInt16(70, static_cast<KaInt16>(props.type()));
    if (version >= kFirstFullLayout)
    {
      // The 3 sends dxfIn to dxfInChain. It must come before the second 70, because ahead of it a
      // 70 is the type and after it the count.
      pFiler->wrInt16(177, 3);
      pFiler->wrBool(291, pImpl->m_internalUseOnly);
      pFiler->wrInt16(70, KaGiVisualStyle::kPropertyCount);
      for (int id = 0; id < KaGiVisualStyle::kPropertyCount; ++id)
      {
        writeValueDxf(props, id, pFiler);
        pFiler->wrInt16(176, static_cast<KaInt16>(props.operation(id)));
      }
      return;
    }
    const bool withOperations = version > kLastOldLayout;
    if (withOperations)
    {
      pFiler->wrInt16(177, 2);
      pFiler->wrBool(291, pImpl->m_internalUseOnly);
    }
    for (const Group& g : kGroups)
    {
      // Rows without a property get an empty variant, which their forms do not use.
      const KaGiVariant v = g.id >= 0 ? props.trait(g.id) : KaGiVariant();
      switch (g.form)
      {
      case Form::kInt16:
        pFiler->wrInt16(g.code, static_cast<KaInt16>(v.asInt()));
        break;
      case Form::kInt32:
        pFiler->wrInt32(g.code, v.asInt());
        break;
      case Form::kReal:
        pFiler->wrDouble(g.code, v.asDouble());
        break;
      case Form::kBool:
        pFiler->wrBool(g.code, v.asBoolean());
        break;
      case Form::kColor:
        // Code 63 gives slot 1; dxfIn derives the slot in the same way.
        colorOf(props, g.id).dxfOut(pFiler, g.code - 62);
        break;
      case Form::kIndexFive:
      {
        // Fills the place of group 62. dxfIn reads this colour and sets nothing from it.
        KaCmColor five;
        five.setColorIndex(5);
        five.dxfOut(pFiler, 0);
        break;
      }
      case Form::kStyleApply:
        if (!withOperations)
          pFiler->wrInt16(174, static_cast<KaInt16>(props.edgeStyleApply()));
        break;
      }
      // Has to follow its value directly, as readOperation looks at one group and no further.
      if (withOperations && g.id >= 0)
        pFiler->wrInt16(176, static_cast<KaInt16>(props.operation(g.id)));
    }
    if (!withOperations)
    {
      pFiler->wrBool(291, pImpl->m_internalUseOnly);
      pFiler->wrDouble(45, pImpl->m_legacyReal);
    }
  }

  // The 2013 chain: a count, then each value (by the type of the id it stands for) and its operation.
  static void dxfInChain(KaDbVisualStyle* pStyle, KaDbDxfFiler* pFiler)
  {
    KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(pStyle);
    Props& props = pImpl->props();
    // Stands if no count group comes; a 70 lowers it when the chain is shorter.
    int count = KaGiVisualStyle::kPropertyCount;
    // The id of the next value. Just a value moves it on, while flags, counts and unknown groups
    // do not: 90, 176, 40, 176 fill ids 0 and 1.
    int next = 0;
    while (!atEnd(pFiler) && next < count)
    {
      const int code = pFiler->nextItem();
      KaGiVariant value;
      KaCmColor color;
      switch (code)
      {
      case 70:
        count = pFiler->rdInt16();
        // A larger count would lead to ids that do not exist. With 0 the loop would end at once,
        // and dxfIn would take the chain's 90 and 40 for ids 3 and 4.
        if (count < 1 || count > KaGiVisualStyle::kPropertyCount)
          throw KaError(eDwgObjectImproperlyRead, KaString(L"KaDbVisualStyle handle ") +
                                                      pStyle->objectId().getHandle().ascii() +
                                                      KaString().format(L": %d properties", count));
        continue;
      case 291:
        pImpl->m_internalUseOnly = pFiler->rdBool();
        continue;
      case 290:
        value.set(pFiler->rdBool());
        break;
      case 90:
        value.set(pFiler->rdInt32());
        break;
      case 40:
        value.set(pFiler->rdDouble());
        break;
      case 1:
        value.set(pFiler->rdString());
        break;
      case 62:
      case 420:
      {
        // The colour reads its own groups, so the one met goes back. The variant gets the entity
        // colour, for the type test below, while the colour object keeps its names.
        pFiler->pushBackItem();
        color.dxfIn(pFiler, 0);
        value.set(color.entityColor());
        break;
      }
      default:
        continue;
      }
      // The id is used up even if the property does not take the value, so one misfit does not
      // shift those after it.
      const int id = next++;
      // Operation 1 stands until a 176 read next replaces it. The result of setTrait is not looked
      // at here, so a refused value is passed over, where the public setters throw.
      if (value.type() == KaGiVariant::kColor && KaGiVisualStyle::propertyType(id) == KaGiVariant::kColor)
        props.setTrait(id, color, 1); // with its names
      else if (id < KaGiVisualStyle::kPropertyCount)
        props.setTrait(id, &value, 1);
      readOperation(pFiler, props, id < KaGiVisualStyle::kPropertyCount ? id : -1);
    }
  }

  // Every group up to the end of the object, in any order.
  static KaResult dxfIn(KaDbVisualStyle* pStyle, KaDbDxfFiler* pFiler)
  {
    KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(pStyle);
    Props& props = pImpl->props();
    // Outside the chain a property is found by its code, so a missing group leaves that property
    // as it was.
    while (!atEnd(pFiler))
    {
      const int code = pFiler->nextItem();
      switch (code)
      {
      case 2:
        pImpl->m_description = pFiler->rdString();
        continue;
      case 70:
        // This is the type; the count that shares code 70 is met inside dxfInChain.
        props.setTypeOnly(pFiler->rdInt16());
        continue;
      case 291:
        pImpl->m_internalUseOnly = pFiler->rdBool();
        continue;
      case 45:
        pImpl->m_legacyReal = pFiler->rdDouble();
        continue;
      case 177:
        // With another marker the values follow under the codes of kGroups and this loop reads
        // them. It also resumes after a chain, for whatever the object still holds.
        if (pFiler->rdInt16() == 3)
          dxfInChain(pStyle, pFiler);
        continue;
      case 174:
        // Taken before the table is searched, so the kStyleApply row is of use to the writer
        // alone.
        props.setEdgeStyleApply(pFiler->rdInt16());
        continue;
      default:
        break;
      }
      const Group* g = groupOf(code);
      if (!g)
        continue; // not ours: skipped
      const int op = 1; // as the part setters give it; a 176 after the value replaces it
      switch (g->form)
      {
      case Form::kInt16:
        props.setTrait(g->id, static_cast<KaInt32>(pFiler->rdInt16()), op);
        break;
      case Form::kInt32:
        props.setTrait(g->id, pFiler->rdInt32(), op);
        break;
      case Form::kReal:
        props.setTrait(g->id, pFiler->rdDouble(), op);
        break;
      case Form::kBool:
        props.setTrait(g->id, pFiler->rdBool(), op);
        break;
      case Form::kColor:
      case Form::kIndexFive:
      {
        // Handed back so that the colour can read from its first group; code 65 then means slot 3.
        pFiler->pushBackItem();
        KaCmColor color;
        color.dxfIn(pFiler, code - 62);
        // Not so for the colour of group 62, which is read merely to get past it.
        if (g->id >= 0)
          props.setTrait(g->id, color, op);
        break;
      }
      default:
        break;
      }
      // Must come after the value, whose setter has just put operation 1 in place.
      if (g->id >= 0)
        readOperation(pFiler, props, g->id);
    }
    return eOk;
  }
};
} // namespace

// Has to stand ahead of the described filing calls for this class, because C++ wants a
// specialisation declared before the first use that would instantiate the template.
template <>
struct KaDbClassDescription<KaDbVisualStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbVisualStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  // The layout changes with the version in both forms (operations from 2010, all properties from 2013):
  // one custom step each way.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbVisualStyle"),
                 kaCustom<KaDbVisualStyle>("style", &StyleSteps::dwgIn, &StyleSteps::dwgOut, &StyleSteps::dxfIn,
                                           &StyleSteps::dxfOut));
  // Tested at compile time, so a list of steps that the check rejects does not build.
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbVisualStyle, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbVisualStyle), kKaRxObjAttach););

// The cast is unchecked and relies on the KaDbVisualStyle constructor, which gives the object a
// KaDbVisualStyleImpl.
KaDbVisualStyleImpl* KaDbVisualStyleImpl::getImpl(const KaDbVisualStyle* pStyle)
{
  return static_cast<KaDbVisualStyleImpl*>(KaDbObjectImpl::getImpl(pStyle));
}

// The property set is made with the object, so that it is there before any setter or filing step
// asks for it.
KaDbVisualStyleImpl::KaDbVisualStyleImpl() : m_pProps(KaRxObjectImpl<KaGiVisualStyleImpl>::createObject())
{
}

int KaDbVisualStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbVisualStyle>(this, pFiler, groupCode, pData);
}

KaDbVisualStyle::KaDbVisualStyle() : KaDbObject(new KaDbVisualStyleImpl)
{
}

void KaDbVisualStyle::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->m_description = description;
}

KaString KaDbVisualStyle::description() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->m_description;
}

// Calls the set's setType, unlike the readers, which call setTypeOnly and take the properties from
// the stream.
void KaDbVisualStyle::setType(int type)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->props().setType(type);
}

int KaDbVisualStyle::type() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().type();
}

void KaDbVisualStyle::setFaceStyle(const KaGiFaceStyleImpl& style)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->props().setFaceStyle(style);
}

// The reference leads into the style's own data, so copy what has to outlast it. The same holds
// for the edge and display styles.
const KaGiFaceStyleImpl& KaDbVisualStyle::faceStyle() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().faceStyle();
}

void KaDbVisualStyle::setEdgeStyle(const KaGiEdgeStyleImpl& style)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->props().setEdgeStyle(style);
}

const KaGiEdgeStyleImpl& KaDbVisualStyle::edgeStyle() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().edgeStyle();
}

void KaDbVisualStyle::setDisplayStyle(const KaGiDisplayStyleImpl& style)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->props().setDisplayStyle(style);
}

const KaGiDisplayStyleImpl& KaDbVisualStyle::displayStyle() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().displayStyle();
}

// The create functions make new objects tied to no style, and so need no open check. A face style
// made here has to be passed to setFaceStyle to take effect.
KaSmartPtr<KaGiFaceStyleImpl> KaDbVisualStyle::createFaceStyle()
{
  return KaGiFaceStyleImpl::createObject();
}

KaSmartPtr<KaGiEdgeStyleImpl> KaDbVisualStyle::createEdgeStyle()
{
  return KaGiEdgeStyleImpl::createObject();
}

KaSmartPtr<KaGiDisplayStyleImpl> KaDbVisualStyle::createDisplayStyle()
{
  return KaGiDisplayStyleImpl::createObject();
}

KaSmartPtr<KaGiVisualStyleImpl> KaDbVisualStyle::createVisualStyle()
{
  return KaGiVisualStyleImpl::createObject();
}

void KaDbVisualStyle::setInternalUseOnly(bool internalUseOnly)
{
  assertWriteEnabled();
  KaDbVisualStyleImpl::getImpl(this)->m_internalUseOnly = internalUseOnly;
}

bool KaDbVisualStyle::isInternalUseOnly() const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->m_internalUseOnly;
}

namespace
{
// The property set reports a refusal by returning false. Here it becomes eInvalidInput with the
// id, so that a caller cannot overlook it.
void refuseUnless(bool taken, int id)
{
  if (!taken)
    throw KaError(eInvalidInput, KaString().format(L"visual style property %d", id));
}
} // namespace

// The integer, bool, real and string overloads wrap their value and end here, so the write check
// and the refusal are handled in one place for them.
void KaDbVisualStyle::setTrait(int id, const KaGiVariant* pValue, int operation)
{
  assertWriteEnabled();
  refuseUnless(KaDbVisualStyleImpl::getImpl(this)->props().setTrait(id, pValue, operation), id);
}

// The C++ type of the argument picks the variant's type: 1 gives an integer, 1.0 a real and true a
// boolean. The caller has to pass the type the property expects.
void KaDbVisualStyle::setTrait(int id, KaInt32 value, int operation)
{
  const KaGiVariant v(value);
  setTrait(id, &v, operation);
}

void KaDbVisualStyle::setTrait(int id, bool value, int operation)
{
  const KaGiVariant v(value);
  setTrait(id, &v, operation);
}

void KaDbVisualStyle::setTrait(int id, double value, int operation)
{
  const KaGiVariant v(value);
  setTrait(id, &v, operation);
}

// Three doubles: no property holds them, so the graphics side refuses them.
void KaDbVisualStyle::setTrait(int id, double, double, double, int)
{
  assertWriteEnabled();
  refuseUnless(false, id);
}

void KaDbVisualStyle::setTrait(int id, const KaCmColor* pColor, int operation)
{
  // Tested before the write check, and before the pointer is followed below.
  if (!pColor)
    throw KaError(eInvalidInput, KaString().format(L"visual style property %d: no colour", id));
  assertWriteEnabled();
  // Hands over the KaCmColor itself, not a variant, since a variant would carry the entity colour
  // without the names.
  refuseUnless(KaDbVisualStyleImpl::getImpl(this)->props().setTrait(id, *pColor, operation), id);
}

void KaDbVisualStyle::setTrait(int id, const KaString& value, int operation)
{
  const KaGiVariant v(value);
  setTrait(id, &v, operation);
}

KaGiVariant KaDbVisualStyle::trait(int id, int* pOperation) const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().trait(id, pOperation);
}

void KaDbVisualStyle::setTraitFlag(int id, KaUInt32 bits, bool on)
{
  assertWriteEnabled();
  refuseUnless(KaDbVisualStyleImpl::getImpl(this)->props().setTraitFlag(id, bits, on), id);
}

bool KaDbVisualStyle::traitFlag(int id, KaUInt32 bits) const
{
  assertReadEnabled();
  return KaDbVisualStyleImpl::getImpl(this)->props().traitFlag(id, bits);
}

// The style keeps no name of its own: the name is the key under which the owning dictionary lists
// it.
void KaDbVisualStyle::name(KaString& name) const
{
  assertReadEnabled();
  const KaDbObjectId owner = ownerId();
  // Without a living owner there is no dictionary to ask, so this is an error and not an empty
  // name.
  if (owner.isNull() || owner.isErased())
    throw KaError(eInvalidOwnerObject);
  // An owner of another class makes the cast give null, and the name then comes back empty without
  // an error.
  KaDbDictionaryPtr pOwner = KaDbDictionary::cast(owner.safeOpenObject(KaDb::kForRead).get());
  name = pOwner.isNull() ? KaString() : pOwner->nameAt(objectId());
}

// The style is handed over only if the traits are of the visual style kind. The flags returned are
// the base class's in either case.
unsigned KaDbVisualStyle::setAttributes(KaGiDrawableTraits* pTraits) const
{
  assertReadEnabled();
  const unsigned flags = KaDbObject::setAttributes(pTraits);
  if (KaGiVisualStyleTraits* pStyleTraits = KaGiVisualStyleTraits::cast(pTraits))
    pStyleTraits->setVisualStyle(*KaDbVisualStyleImpl::getImpl(this)->getVisualStyleMorpher());
  return flags;
}

// The field methods check the open state and pass on to the described filing, which reaches the
// StyleSteps functions through kSteps. Reading a stream changes the object and so needs write
// access; writing one needs read access.
KaResult KaDbVisualStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbVisualStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbVisualStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbVisualStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
