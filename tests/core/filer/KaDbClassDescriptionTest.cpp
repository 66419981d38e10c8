/*
 * Checks class descriptions, the compile-time lists of steps that drive an object's DWG and DXF
 * filing. Static assertions first settle which member types, group codes and gates are accepted,
 * so a broken rule stops the build. A small probe class with its own description then shows what
 * the walkers write and read under different versions, filer kinds and default settings. Last, a
 * table of database classes drives round trips: a row makes a source object, files it in nine
 * versions through DWG and DXF, reads it into fresh objects, compares them and files the copies
 * again.
 */
#include "KaCoreFixture.h"
#include "KaDbColor.h"
#include "KaDbDescribedFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbPlaceHolder.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbVXTableRecord.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaDbScale.h"
#include "KaDbVisualStyle.h"
#include "KaDbMaterial.h"
#include "KaCmColor.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <cmath>
#include <functional>
#include <vector>

// What the descriptions are checked for while compiling.
namespace
{
// Declared ahead because ProbeImpl::getImpl takes a Probe, while Probe holds a ProbeImpl by value
// and so has to be defined after it.
struct Probe;

// The probe's data, with an integer, a text, a real and an id, so the checks below have members of
// different kinds to point at.
struct ProbeImpl
{
  // Defined only after Probe is complete, since the body reaches into the object.
  static ProbeImpl* getImpl(const Probe* p);

  KaInt16 m_flags = 0;
  KaString m_name;
  double m_scale = 0.0;
  KaDbHardPointerId m_style;
};
} // namespace

// The type follows from the group code alone: 280 is a small integer, 1 text, 340 a hard pointer,
// and 85 belongs to no type.
static_assert(kadbDxfCodeType(280) == KaDxfCode::kInt8 && kadbDxfCodeType(1) == KaDxfCode::kString &&
              kadbDxfCodeType(340) == KaDxfCode::kHardPointerId && kadbDxfCodeType(85) == KaDxfCode::kNone);
// A member fits a code of its own kind, integers of any width; text, reals and ids stay apart.
static_assert(kadbFieldCodesFit<KaInt16, 280, KaDbDwgOp::kUInt8>());
// An id needs a pointer type on both sides, in the DXF group and in the DWG operation.
static_assert(kadbFieldCodesFit<KaDbHardPointerId, 340, KaDbDwgOp::kHardPointerId>());
static_assert(kadbFieldCodesFit<KaString, 0, KaDbDwgOp::kString>());
// Here the DWG operation suits the text and the integer group alone causes the refusal. The next
// two cases likewise fail on their group code.
static_assert(!kadbFieldCodesFit<KaString, 280, KaDbDwgOp::kString>());
static_assert(!kadbFieldCodesFit<KaInt16, 1, KaDbDwgOp::kInt16>());
static_assert(!kadbFieldCodesFit<double, 70, KaDbDwgOp::kDouble>());
// The reverse case: group 70 suits the integer, and the text operation of the DWG side is what
// gets refused. The id filed as a 32-bit integer below fails the same way.
static_assert(!kadbFieldCodesFit<KaInt16, 70, KaDbDwgOp::kString>());
static_assert(!kadbFieldCodesFit<KaDbHardPointerId, 340, KaDbDwgOp::kInt32>());
// A bool does not count as an integer for group 70, even with no DWG operation that could
// disagree.
static_assert(!kadbFieldCodesFit<bool, 70, KaDbDwgOp::kNone>());
// A group code twice after one marker, or a marker twice, is refused; after two markers it is two fields.
static_assert(kadbDescriptionIsSound(std::tuple(kaMarker(L"A"), kaField<&ProbeImpl::m_flags, 70, KaDbDwgOp::kInt16>("f"),
                                                kaMarker(L"B"), kaField<&ProbeImpl::m_flags, 70, KaDbDwgOp::kNone>("g"))));
// The two fields with code 70 are refused although another field stands between them and their DWG
// operations differ: only a new marker lets a code be used again.
static_assert(!kadbDescriptionIsSound(std::tuple(kaMarker(L"A"), kaField<&ProbeImpl::m_flags, 70, KaDbDwgOp::kInt16>("f"),
                                                 kaField<&ProbeImpl::m_name, 1, KaDbDwgOp::kString>("n"),
                                                 kaField<&ProbeImpl::m_flags, 70, KaDbDwgOp::kNone>("g"))));
static_assert(!kadbDescriptionIsSound(std::tuple(kaMarker(L"A"), kaMarker(L"A"))));
// Gates: versions inclusive, the maintenance release only at the first version, filer kinds by mask.
static_assert(kaFrom(KaDb::kDHL_2004).admits(KaDb::kDHL_2004, 0, KaDb::kFileFiler));
// The first version after the limit is already shut out.
static_assert(!kaUpTo(KaDb::kDHL_R14).admits(KaDb::kDHL_2000, 0, KaDb::kFileFiler));
// With a gate from 2013 maintenance 3, release 2 of 2013 is refused, yet 2018 with maintenance 0
// passes below, because the maintenance number no longer counts in a later version.
static_assert(!kaFrom(KaDb::kDHL_2013, 3).admits(KaDb::kDHL_2013, 2, KaDb::kFileFiler));
static_assert(kaFrom(KaDb::kDHL_2013, 3).admits(KaDb::kDHL_2018, 0, KaDb::kFileFiler));
// No version limit is set here, so the refusal comes from the filer kind alone.
static_assert(!kaFilers({KaDb::kFileFiler}).admits(KaDb::kDHL_2018, 0, KaDb::kUndoFiler));

// The walkers over a plain probe class: gates, defaults left out, custom steps at their place.
namespace
{
// The base named by the probe's description. Its filing writes nothing and reports success, so the
// groups and DWG calls expected below come from the probe's own steps.
struct ProbeBase
{
  KaResult dwgInFields(KaDbDwgFiler*) { return eOk; }
  void dwgOutFields(KaDbDwgFiler*) const {}
  KaResult dxfInFields(KaDbDxfFiler*) { return eOk; }
  void dxfOutFields(KaDbDxfFiler*) const {}
};

// Keeps its described fields in impl and one value outside it, which only the custom step files.
struct Probe : ProbeBase
{
  ProbeImpl impl;
  int custom = 0;
};

ProbeImpl* ProbeImpl::getImpl(const Probe* p)
{
  // One accessor serves writing from a const object and reading into a mutable one, so the const
  // is cast away here. Writing through the result is valid only if the Probe itself is not const.
  return const_cast<ProbeImpl*>(&p->impl);
}

// The step names group 90 itself, since a custom step carries no group code in the description.
void customDxfOut(const Probe* p, KaDbDxfFiler* pFiler)
{
  pFiler->wrInt32(90, p->custom);
}
void customDwgOut(const Probe* p, KaDbDwgFiler* pFiler)
{
  pFiler->wrInt32(p->custom);
}
// Has to take exactly what customDwgOut wrote. The name follows the count in the DWG data, so
// reading more or less here would start the name at the wrong place.
KaResult customDwgIn(Probe* p, KaDbDwgFiler* pFiler)
{
  p->custom = pFiler->rdInt32();
  return eOk;
}
} // namespace

template <>
struct KaDbClassDescription<Probe>
{
  using Base = ProbeBase;
  using Impl = ProbeImpl;
  // The order of the steps is the order of filing. The flags default to 4 and drop out of DXF at
  // that value; the count is filed from 2004; the name goes to file filers only; the scale has no
  // DWG operation and appears in DXF from 2013 maintenance 3. Name and scale lack the skip flag,
  // so they are written even at their defaults. The count has no DXF reader, which is why the
  // probe test reads back through DWG only.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbProbe"), kaField<&Impl::m_flags, 70, KaDbDwgOp::kInt16>("flags", 4, {}, kKaDbFieldSkipDefault),
      kaCustom<Probe>("count", customDwgIn, customDwgOut, nullptr, customDxfOut, kaFrom(KaDb::kDHL_2004)),
      kaField<&Impl::m_name, 1, KaDbDwgOp::kString>("name", L"Standard", kaFilers({KaDb::kFileFiler})),
      kaField<&Impl::m_scale, 40, KaDbDwgOp::kNone>("scale", 1.0, kaFrom(KaDb::kDHL_2013, 3)));
  // Checked beside the list itself, so a group code repeated under the marker fails the build as
  // soon as a step is added.
  static_assert(kadbDescriptionIsSound(kSteps));
};
// A gated step keeps the DXF writer asking the filer where it files.
static_assert(!kadbStepsAllOpen<Probe>());

TEST(ClassDescription, WalkersHonourGatesDefaultsAndCustomSteps)
{
  Probe p;
  // Replaces the plain initial values 0, empty and 0.0 with the description's defaults, which the
  // next three checks expect.
  kadbDescribedDefaults<Probe>(p.impl);
  EXPECT_EQ(p.impl.m_flags, 4);
  EXPECT_EQ(p.impl.m_name, KaString(L"Standard"));
  EXPECT_EQ(p.impl.m_scale, 1.0);
  // Differs from the initial 0, so a copy shows whether the custom step was read or skipped.
  p.custom = 9;

  // One filer setting with what it should produce: the DXF group codes in order, the marker's 100
  // included, and the names of the DWG write calls.
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    KaInt16 flags;
    bool includeDefaults;
    std::vector<int> codes;
    std::vector<std::string> dwg;
  } cases[] = {
      {KaDb::kDHL_2000, KaDb::kFileFiler, 4, false, {100, 1}, {"wrInt16", "wrString"}},
      {KaDb::kDHL_2000, KaDb::kFileFiler, 4, true, {100, 70, 1}, {"wrInt16", "wrString"}},
      {KaDb::kDHL_2004, KaDb::kCopyFiler, 5, false, {100, 70, 90}, {"wrInt16", "wrInt32"}},
      {KaDb::kDHL_2018, KaDb::kFileFiler, 4, false, {100, 90, 1, 40}, {"wrInt16", "wrInt32", "wrString"}},
  };
  // In the first row a 2000 file filer drops 70 because the flags are at 4, and 90 and 40 because
  // of their version gates, which leaves 100 and 1. Including defaults brings 70 back in the
  // second row. In the third, flags of 5 are written anyway, and the copy filer loses the name. In
  // the fourth, 2018 opens the gates of 90 and 40, while 70 is again left out.
  for (const Case& c : cases)
  {
    p.impl.m_flags = c.flags;
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    dxf.setFilerType(c.type);
    // Matters to DXF only. DWG data has no codes to tell fields apart, so the flags are written
    // there even at their default, and the first two rows expect the same DWG calls.
    dxf.setIncludesDefaultValues(c.includeDefaults);
    kadbDescribedDxfOut(&p, &dxf);
    std::vector<int> codes;
    for (const auto& g : dxf.groups)
      codes.push_back(g.code);
    EXPECT_EQ(codes, c.codes) << c.version << " " << c.type;

    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    dwg.setFilerType(c.type);
    kadbDescribedDwgOut(&p, &dwg);
    EXPECT_EQ(dwg.log, c.dwg) << c.version << " " << c.type;
    // Not given the described defaults, so its flags start at 0 and the expected 4 or 5 can only
    // come from the data.
    Probe q;
    // Version and filer kind stay on the filer, so the reader meets the same gates as the writer
    // and skips the same steps.
    dwg.rewind();
    EXPECT_EQ(kadbDescribedDwgIn(&q, &dwg), eOk);
    EXPECT_EQ(q.impl.m_flags, c.flags);
    // Before 2004 the gate skips the custom step and the initial 0 remains.
    EXPECT_EQ(q.custom, c.version >= KaDb::kDHL_2004 ? 9 : 0);
  }
}

// Every described class, in every version, through both forms: written, read into a fresh object,
// the fields compared and the second writing the same as the first.
namespace
{
class DescribedClasses : public KaDatabaseTest
{
};

// One class of the round trip. To cover another class, add a row; the loop of the test needs no
// change.
struct Row
{
  // Used in the failure messages only.
  const char* name;
  std::function<KaDbObjectPtr(KaDbDatabase*)> make; // with every field off its default
  // Gives an object at its defaults. It is the target of each reading, and also the reference that
  // shows the source differs from a default object.
  std::function<KaDbObjectPtr()> fresh;
  std::function<bool(const KaDbObject*, const KaDbObject*)> same; // null: no fields
  // The first version whose filed forms hold every field; older ones carry some elsewhere (extended
  // data), so only their reading is checked.
  KaDb::DwgVersion fullFrom = KaDb::kDHL_R12;
};

// The cast is unchecked, so a row's functions may be given only objects of that row's own class.
template <class T>
const T* as(const KaDbObject* p)
{
  return static_cast<const T*>(p);
}

// Compares two DXF outputs group by group, including which write call made each group. Reals and
// points must match exactly, because the second writing starts from values that were themselves
// read from the first.
bool sameGroups(const KaMemoryDxfFiler& a, const KaMemoryDxfFiler& b)
{
  // Needed before the loop, which indexes both lists by the length of the first.
  if (a.groups.size() != b.groups.size())
    return false;
  for (std::size_t i = 0; i < a.groups.size(); ++i)
  {
    const auto& x = a.groups[i];
    const auto& y = b.groups[i];
    if (x.code != y.code || x.writer != y.writer || x.text != y.text || x.integer != y.integer ||
        x.real != y.real || x.point != y.point || x.id != y.id)
      return false;
  }
  return true;
}
} // namespace

// Each row is filed in nine versions and both forms. Three things are checked for each: the
// reading succeeds and uses up the data, the copy has the source's fields, and the copy files the
// same data again. In versions before the row's fullFrom only the first of these counts.
TEST_F(DescribedClasses, RoundTripInEveryVersionAndBothForms)
{
  const Row rows[] = {
      {"KaDbPlaceHolder", [](KaDbDatabase*) { return KaDbObjectPtr(KaDbPlaceHolder::createObject()); },
       [] { return KaDbObjectPtr(KaDbPlaceHolder::createObject()); }, nullptr},
      {"KaDbDictionaryVar",
       [](KaDbDatabase*) {
         KaDbDictionaryVarPtr p = KaDbDictionaryVar::createObject();
         p->setSchema(200); // above a signed byte: both forms keep it unsigned
         p->setValue(L"1.5;2");
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbDictionaryVar::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         // The schema is compared as well as the text, so 200 coming back as a negative byte would
         // fail here.
         return as<KaDbDictionaryVar>(a)->getSchema() == as<KaDbDictionaryVar>(b)->getSchema() &&
                as<KaDbDictionaryVar>(a)->value() == as<KaDbDictionaryVar>(b)->value();
       }},
      {"KaDbDictionary",
       [](KaDbDatabase* pDb) {
         // Filled from its groups: an entry needs a database, and a resident source would file its handle.
         KaMemoryDxfFiler groups;
         groups.setVersion(KaDb::kDHL_2018);
         groups.wrSubclassMarker(KaString(L"AcDbDictionary"));
         // The flag and the merge style are given values that the comparison reads back through
         // isTreatElementsAsHard and mergeStyle.
         groups.wrUInt8(280, 1);
         groups.wrUInt8(281, KaDb::kDrcMangleName);
         // An entry is a pair of groups, the name first and then the id it stands for.
         groups.wrName(3, KaString(L"ENTRY"));
         groups.wrObjectId(360, pDb->addKaDbObject(KaDbPlaceHolder::createObject()));
         KaDbDictionaryPtr p = KaDbDictionary::createObject();
         EXPECT_EQ(p->dxfInFields(&groups), eOk);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbDictionary::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const KaDbDictionary* x = as<KaDbDictionary>(a);
         const KaDbDictionary* y = as<KaDbDictionary>(b);
         // The number of entries is compared too, because looking up ENTRY alone would not notice
         // an extra one.
         return x->numEntries() == y->numEntries() && x->getAt(KaString(L"ENTRY")) == y->getAt(KaString(L"ENTRY")) &&
                x->isTreatElementsAsHard() == y->isTreatElementsAsHard() && x->mergeStyle() == y->mergeStyle();
       },
       KaDb::kDHL_2000},
      {"KaDbXrecord",
       [](KaDbDatabase*) {
         KaDbXrecordPtr p = KaDbXrecord::createObject();
         p->setMergeStyle(KaDb::kDrcMangleName);
         // A chain of two links of different kinds, text and then a 16-bit integer, so both the
         // order and the types have to survive.
         KaResBufPtr pText = KaResBuf::newRb(1, KaString(L"text"));
         pText->setNext(KaResBuf::newRb(70, static_cast<KaInt16>(5)).get());
         EXPECT_EQ(p->setFromRbChain(pText.get()), eOk);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbXrecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         // Flattens the chain to one text, here "text,5". A chain with fewer than two links gives
         // an empty text, so a fresh record without data compares as different and no missing link
         // is touched.
         const auto data = [](const KaDbObject* p) {
           KaResBufPtr pChain = as<KaDbXrecord>(p)->rbChain();
           KaResBuf* pNext = pChain.isNull() ? nullptr : pChain->next().get();
           return pChain.isNull() || !pNext ? KaString() : pChain->getString() + L"," + KaString().format(L"%d", pNext->getInt16());
         };
         return as<KaDbXrecord>(a)->mergeStyle() == as<KaDbXrecord>(b)->mergeStyle() && data(a) == data(b);
       },
       KaDb::kDHL_2000},
      {"KaDbDictionaryWithDefault",
       [](KaDbDatabase* pDb) {
         KaDbDictionaryWithDefaultPtr p = KaDbDictionaryWithDefault::createObject();
         // The id belongs to an object in the database, so it is a real reference that both forms
         // can file.
         p->setDefaultId(pDb->addKaDbObject(KaDbPlaceHolder::createObject()));
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbDictionaryWithDefault::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         return as<KaDbDictionaryWithDefault>(a)->defaultId() == as<KaDbDictionaryWithDefault>(b)->defaultId();
       }},
      {"KaDbColor",
       [](KaDbDatabase*) {
         KaDbColorPtr p = KaDbColor::createObject();
         KaCmColor named;
         // The colour carries RGB values and both names, and the comparison takes the whole colour
         // at once.
         named.setRGB(10, 20, 30);
         named.setNames(L"Sky", L"Book");
         p->setColor(named);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbColor::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         return as<KaDbColor>(a)->cmColor() == as<KaDbColor>(b)->cmColor();
       },
       KaDb::kDHL_2004},
      {"KaDbRegAppTableRecord",
       [](KaDbDatabase*) {
         KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
         p->setName(L"Some App");
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbRegAppTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         return as<KaDbRegAppTableRecord>(a)->getName() == as<KaDbRegAppTableRecord>(b)->getName();
       }},
      {"KaDbDimStyleTableRecord",
       [](KaDbDatabase*) {
         KaDbDimStyleTableRecordPtr p = KaDbDimStyleTableRecord::createObject();
         p->setName(L"Mine");
         // A real, an integer and a text stand for the many dimension variables; only these three
         // and the name are compared.
         p->setDimasz(0.25);
         p->setDimtad(1);
         p->setDimpost(L"<> mm");
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbDimStyleTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbDimStyleTableRecord>(a);
         const auto* y = as<KaDbDimStyleTableRecord>(b);
         return x->getName() == y->getName() && x->dimasz() == y->dimasz() && x->dimtad() == y->dimtad() &&
                x->dimpost() == y->dimpost();
       }},
      {"KaDbTextStyleTableRecord",
       [](KaDbDatabase*) {
         KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
         p->setName(KaString(L"Notes"));
         // Two of the style's flags are set and the others left alone, so a flag that comes back
         // as its neighbour is noticed.
         p->setIsVertical(true);
         p->setIsBackwards(true);
         p->setTextSize(2.0);
         p->setXScale(0.8);
         p->setObliquingAngle(0.25);
         p->setPriorSize(3.0);
         p->setFileName(KaString(L"romans.shx"));
         p->setBigFontFileName(KaString(L"bigfont.shx"));
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbTextStyleTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbTextStyleTableRecord>(a);
         const auto* y = as<KaDbTextStyleTableRecord>(b);
         // The shape file and upside-down flags were never set by this row but are still compared,
         // to catch one of the set flags landing on them.
         return x->getName() == y->getName() && x->isShapeFile() == y->isShapeFile() &&
                x->isVertical() == y->isVertical() && x->isBackwards() == y->isBackwards() &&
                x->isUpsideDown() == y->isUpsideDown() && x->textSize() == y->textSize() &&
                x->xScale() == y->xScale() && x->obliquingAngle() == y->obliquingAngle() &&
                x->priorSize() == y->priorSize() && x->fileName() == y->fileName() &&
                x->bigFontFileName() == y->bigFontFileName();
       }},
      {"KaDbVXTableRecord",
       [](KaDbDatabase* pDb) {
         KaDbVXTableRecordPtr p = KaDbVXTableRecord::createObject();
         p->setName(KaString(L"1"));
         p->setViewportOn(false);
         // The two ids point at different objects, so a reader that swapped them would fail the
         // comparison.
         p->setViewportEntityId(pDb->addKaDbObject(KaDbPlaceHolder::createObject()));
         p->setPrevActiveRecordId(pDb->addKaDbObject(KaDbPlaceHolder::createObject()));
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbVXTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbVXTableRecord>(a);
         const auto* y = as<KaDbVXTableRecord>(b);
         return x->getName() == y->getName() && x->isViewportOn() == y->isViewportOn() &&
                x->viewportEntityId() == y->viewportEntityId() && x->prevActiveRecordId() == y->prevActiveRecordId();
       }},
      {"KaDbLinetypeTableRecord",
       [](KaDbDatabase*) {
         KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
         p->setName(L"GAS_LINE");
         p->setComments(L"Gas line ---- GAS ----");
         p->setIsScaledToFit(true);
         // Comes before the calls by index, which use dashes 0 to 2.
         p->setNumDashes(3);
         p->setDashLengthAt(0, 0.5);
         p->setDashLengthAt(1, -0.2);
         p->setDashLengthAt(2, -0.25);
         // Only the middle dash carries text and its placement, so the loop of the comparison sees
         // plain dashes as well as one with text.
         p->setTextAt(1, L"GAS");
         p->setShapeScaleAt(1, 0.1);
         p->setShapeRotationAt(1, 0.25);
         p->setShapeOffsetAt(1, KaGeVector2d(-0.1, -0.05));
         p->setShapeIsUcsOrientedAt(1, true);
         // The sum of the dash lengths without their signs: 0.5 + 0.2 + 0.25 = 0.95.
         p->setPatternLength(0.95);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbLinetypeTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbLinetypeTableRecord>(a);
         const auto* y = as<KaDbLinetypeTableRecord>(b);
         bool same = x->getName() == y->getName() && x->comments() == y->comments() &&
                     x->isScaledToFit() == y->isScaledToFit() && x->patternLength() == y->patternLength() &&
                     x->numDashes() == y->numDashes();
         // Runs only while everything so far is equal. Equal dash counts are what make the index
         // valid for y as well as x.
         for (int i = 0; same && i < x->numDashes(); ++i)
           same = x->dashLengthAt(i) == y->dashLengthAt(i) && x->textAt(i) == y->textAt(i) &&
                  x->shapeScaleAt(i) == y->shapeScaleAt(i) && x->shapeRotationAt(i) == y->shapeRotationAt(i) &&
                  x->shapeOffsetAt(i) == y->shapeOffsetAt(i) &&
                  x->shapeIsUcsOrientedAt(i) == y->shapeIsUcsOrientedAt(i);
         return same;
       },
       KaDb::kDHL_R13}, // R12 keeps the lengths of the dashes only
      {"KaDbLayerTableRecord",
       [](KaDbDatabase*) {
         KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
         p->setName(L"Walls");
         p->setIsOff(true);
         p->setIsFrozen(true);
         p->setIsLocked(true);
         // The four state flags are set together here; colour, lineweight and the plot flag follow
         // as fields of their own.
         p->setVPDFLT(true);
         p->setColorIndex(3);
         p->setLineWeight(KaDb::LineWeight(25));
         p->setIsPlottable(false);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbLayerTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const KaDbLayerTableRecord* x = as<KaDbLayerTableRecord>(a);
         const KaDbLayerTableRecord* y = as<KaDbLayerTableRecord>(b);
         return x->getName() == y->getName() && x->isOff() == y->isOff() && x->isFrozen() == y->isFrozen() &&
                x->isLocked() == y->isLocked() && x->VPDFLT() == y->VPDFLT() && x->color() == y->color() &&
                x->lineWeight() == y->lineWeight() && x->isPlottable() == y->isPlottable();
       },
       // Lineweight and plot flag from 2000; the colour's DWG form of 2000 comes back from file filers only.
       KaDb::kDHL_2004},
      {"KaDbScale",
       [](KaDbDatabase*) {
         KaDbScalePtr p = KaDbScale::createObject();
         p->setScaleName(KaString(L"1:50"));
         // 2 paper units for 100 drawing units is the 1:50 of the name. The unit-scale flag does
         // not follow from that ratio; it is set just to be carried through the filers.
         p->setPaperUnits(2.0);
         p->setDrawingUnits(100.0);
         p->setIsUnitScale(true);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbScale::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const KaDbScale* x = as<KaDbScale>(a);
         const KaDbScale* y = as<KaDbScale>(b);
         return x->scaleName() == y->scaleName() && x->paperUnits() == y->paperUnits() &&
                x->drawingUnits() == y->drawingUnits() && x->isUnitScale() == y->isUnitScale();
       }},
      {"KaDbVisualStyle",
       [](KaDbDatabase*) {
         KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
         p->setDescription(KaString(L"Mine"));
         p->setType(9);
         p->setInternalUseOnly(true);
         // A trait is set by its number with a value and an operation. The rows below use a real,
         // integers, booleans, a text and colours, since the kind of value decides how a trait is
         // filed.
         p->setTrait(5, 12.5, 2);
         p->setTrait(17, KaInt32(3), 0);
         p->setTrait(24, true, 3);
         p->setTrait(29, false, 2);
         p->setTrait(37, KaInt32(77), 0);
         p->setTrait(54, KaString(L"pencil.tif"), 1);
         KaCmColor red;
         red.setRGB(200, 10, 30);
         p->setTrait(44, &red, 2);
         // The same colour under another trait with operation 4 instead of 2, so operations have
         // to be kept per trait.
         p->setTrait(6, &red, 4);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbVisualStyle::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const KaDbVisualStyle* x = as<KaDbVisualStyle>(a);
         const KaDbVisualStyle* y = as<KaDbVisualStyle>(b);
         if (x->description() != y->description() || x->type() != y->type() ||
             x->isInternalUseOnly() != y->isInternalUseOnly())
           return false;
         // Visits the ids 0 to 57 whether set or not, so a value that lands under the wrong id is
         // found there too.
         for (int id = 0; id < 58; ++id)
         {
           // The operation comes back through the second argument and is compared along with the
           // value.
           int opX = 0, opY = 0;
           const KaGiVariant vx = x->trait(id, &opX);
           const KaGiVariant vy = y->trait(id, &opY);
           // DXF gives a colour of another method than a true colour as its index.
           const bool same = vx.type() == KaGiVariant::kColor && !vx.asColor().isByColor()
                                 ? vx.asColor().colorIndex() == vy.asColor().colorIndex()
                                 : vx == vy;
           if (!same || opX != opY)
             return false;
         }
         return true;
       },
       KaDb::kDHL_2013},
      {"KaDbMaterial",
       [](KaDbDatabase*) {
         KaDbMaterialPtr p = KaDbMaterial::createObject();
         p->setName(KaString(L"Brick"));
         p->setDescription(KaString(L"red brick"));
         KaGiMaterialColor color;
         // The factor and the colour are given together with the override method, and the same
         // colour then serves three channels.
         color.setMethod(KaGiMaterialColor::kOverride);
         color.setFactor(0.5);
         color.setColor(KaCmEntityColor(200, 60, 40));
         KaGiMaterialMap map;
         map.setSourceFileName(KaString(L"brick.png"));
         map.setBlendFactor(0.25);
         map.mapper().setUTiling(static_cast<KaGiMapper::Tiling>(2));
         map.mapper().setVTiling(static_cast<KaGiMapper::Tiling>(2));
         map.mapper().setProjection(static_cast<KaGiMapper::Projection>(3));
         KaGeMatrix3d m;
         // Entry (0, 3) is the shift along x, so the map's transform is no longer the identity.
         m(0, 3) = 5.0;
         map.mapper().setTransform(m);
         p->setDiffuse(color, map);
         p->setAmbient(color);
         // A map without a file name, taken from the scene. The specular channel differs from the
         // channels that use the brick map, so mixing up their maps would show.
         KaGiMaterialMap none;
         none.setSource(KaGiMaterialMap::kScene);
         p->setSpecular(color, none, 0.75);
         p->setReflection(map);
         p->setOpacity(0.5, map);
         p->setBump(map);
         p->setRefraction(1.5, map);
         p->setTranslucence(0.1);
         p->setSelfIllumination(0.2);
         p->setReflectivity(0.3);
         p->setMode(1);
         p->setChannelFlags(31);
         p->setIlluminationModel(1);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbMaterial::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const KaDbMaterial* x = as<KaDbMaterial>(a);
         const KaDbMaterial* y = as<KaDbMaterial>(b);
         // Reused for one channel after another: each line below fills the pair from x and y and
         // compares it before the next line overwrites it.
         KaGiMaterialColor cx, cy;
         KaGiMaterialMap mx, my;
         double dx = 0, dy = 0;
         bool same = x->name() == y->name() && x->description() == y->description();
         // The commas run from left to right, so both colours are fetched before they are
         // compared. Taking the old value of same into each step keeps an earlier difference from
         // being lost.
         x->ambient(cx), y->ambient(cy), same = same && cx == cy;
         x->diffuse(cx, mx), y->diffuse(cy, my), same = same && cx == cy && mx == my;
         x->specular(cx, mx, dx), y->specular(cy, my, dy), same = same && cx == cy && mx == my && dx == dy;
         x->reflection(mx), y->reflection(my), same = same && mx == my;
         x->opacity(dx, mx), y->opacity(dy, my), same = same && mx == my && dx == dy;
         x->bump(mx), y->bump(my), same = same && mx == my;
         x->refraction(dx, mx), y->refraction(dy, my), same = same && mx == my && dx == dy;
         return same && x->translucence() == y->translucence() && x->selfIllumination() == y->selfIllumination() &&
                x->reflectivity() == y->reflectivity() && x->mode() == y->mode() &&
                x->channelFlags() == y->channelFlags() && x->illuminationModel() == y->illuminationModel();
       },
       KaDb::kDHL_2007},
      {"KaDbViewTableRecord",
       [](KaDbDatabase* pDb) {
         KaDbViewTableRecordPtr p = KaDbViewTableRecord::createObject();
         p->setName(L"Plan");
         p->setIsPaperspaceView(true);
         p->setHeight(20.0);
         p->setWidth(30.0);
         p->setCenterPoint(KaGePoint2d(1, 2));
         p->setTarget(KaGePoint3d(3, 4, 5));
         // Not of unit length on purpose of the comparison: a direction scaled on the way would
         // come back unequal.
         p->setViewDirection(KaGeVector3d(0, 1, 1));
         p->setViewTwist(0.5);
         p->setRenderMode(2);
         p->setUcs(KaGePoint3d(1, 1, 1), KaGeVector3d::kYAxis, KaGeVector3d::kZAxis);
         p->setIsCameraPlottable(true);
         p->setVisualStyle(pDb->addKaDbObject(KaDbPlaceHolder::createObject()));
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbViewTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbViewTableRecord>(a);
         const auto* y = as<KaDbViewTableRecord>(b);
         KaGePoint3d xo, yo;
         KaGeVector3d xx, xy, yx, yy;
         // Only y is asked, because x is the source made by this row, whose UCS was set. Returning
         // here avoids comparing against a UCS that y does not have.
         if (!y->isUcsAssociatedToView())
           return false;
         x->getUcs(xo, xx, xy);
         y->getUcs(yo, yx, yy);
         return x->getName() == y->getName() && x->isPaperspaceView() == y->isPaperspaceView() &&
                x->height() == y->height() && x->width() == y->width() && x->centerPoint() == y->centerPoint() &&
                x->target() == y->target() && x->viewDirection() == y->viewDirection() &&
                x->viewTwist() == y->viewTwist() && x->renderMode() == y->renderMode() && xo == yo && xx == yx &&
                xy == yy && x->isCameraPlottable() == y->isCameraPlottable() && x->visualStyle() == y->visualStyle();
       },
       KaDb::kDHL_2007}, // the render mode and UCS from 2000, the camera plot flag and visual style from 2007
      {"KaDbUCSTableRecord",
       [](KaDbDatabase*) {
         KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
         p->setName(L"Tilted");
         p->setOrigin(KaGePoint3d(1, 2, 3));
         p->setXAxis(KaGeVector3d::kYAxis);
         p->setYAxis(KaGeVector3d::kZAxis);
         // Sets the origin for the back view alone, and the comparison below asks for that same
         // view.
         p->setUcsBaseOrigin(KaGePoint3d(4, 5, 6), KaDb::kBackView);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbUCSTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbUCSTableRecord>(a);
         const auto* y = as<KaDbUCSTableRecord>(b);
         return x->getName() == y->getName() && x->origin() == y->origin() && x->xAxis() == y->xAxis() &&
                x->yAxis() == y->yAxis() && x->ucsBaseOrigin(KaDb::kBackView) == y->ucsBaseOrigin(KaDb::kBackView);
       },
       KaDb::kDHL_2000}, // the views' origins from 2000
      {"KaDbViewportTableRecord",
       [](KaDbDatabase*) {
         KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
         p->setName(L"*Active");
         // The corners differ in each coordinate, and the snap and grid steps below are distinct
         // pairs too, so swapped fields cannot compare equal.
         p->setLowerLeftCorner(KaGePoint2d(0.25, 0.5));
         p->setUpperRightCorner(KaGePoint2d(0.75, 1.0));
         p->setSnapIncrements(KaGePoint2d(2, 3));
         p->setGridIncrements(KaGePoint2d(4, 5));
         p->setSnapAngle(0.25);
         p->setCircleSides(2000);
         p->setGridEnabled(true);
         p->setFastZoomsEnabled(false);
         p->setHeight(12.0);
         p->setWidth(24.0);
         p->setLensLength(35.0);
         p->setUcsFollowMode(true);
         p->setUcs(KaGePoint3d(1, 1, 1), KaGeVector3d::kYAxis, KaGeVector3d::kZAxis);
         p->setGridMajor(7);
         p->setGridAdaptive(false);
         p->setBrightness(0.5);
         return KaDbObjectPtr(p);
       },
       [] { return KaDbObjectPtr(KaDbViewportTableRecord::createObject()); },
       [](const KaDbObject* a, const KaDbObject* b) {
         const auto* x = as<KaDbViewportTableRecord>(a);
         const auto* y = as<KaDbViewportTableRecord>(b);
         KaGePoint3d xo, yo;
         KaGeVector3d xx, xy, yx, yy;
         x->getUcs(xo, xx, xy);
         y->getUcs(yo, yx, yy);
         // The width is compared within 1e-9 and the other fields exactly.
         return x->getName() == y->getName() && x->lowerLeftCorner() == y->lowerLeftCorner() &&
                x->upperRightCorner() == y->upperRightCorner() && x->snapIncrements() == y->snapIncrements() &&
                x->gridIncrements() == y->gridIncrements() && x->snapAngle() == y->snapAngle() &&
                x->circleSides() == y->circleSides() && x->gridEnabled() == y->gridEnabled() &&
                x->fastZoomsEnabled() == y->fastZoomsEnabled() && x->height() == y->height() &&
                std::fabs(x->width() - y->width()) < 1e-9 && x->lensLength() == y->lensLength() &&
                x->ucsFollowMode() == y->ucsFollowMode() && xo == yo && xx == yx && xy == yy &&
                x->gridMajor() == y->gridMajor() && x->isGridAdaptive() == y->isGridAdaptive() &&
                x->brightness() == y->brightness();
       },
       KaDb::kDHL_2007}, // the UCS from 2000, the grid and lighting from 2007
  };
  // Listed from oldest to newest. The comparison with fullFrom below relies on the order of the
  // version values, not on the order of this list.
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R12,  KaDb::kDHL_R13,  KaDb::kDHL_R14,  KaDb::kDHL_2000,
                                       KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013,
                                       KaDb::kDHL_2018};
  for (const Row& row : rows)
  {
    // Made once for each row and filed in each version, so filing must leave the source unchanged.
    KaDbObjectPtr pSource = row.make(m_pDb);
    // Without this a source equal to a fresh object would pass the round trip even if nothing were
    // filed. One differing field is enough to pass, so a field added to a class has to be set in
    // make and compared in same by hand. Rows without fields have no comparison to call.
    if (row.same)
      EXPECT_FALSE(row.same(pSource.get(), row.fresh().get())) << row.name << ": a field left at its default";
    for (KaDb::DwgVersion version : versions)
    {
      const bool full = version >= row.fullFrom;
      // Counts as equal below fullFrom and for rows without a comparison. The tests stand in this
      // order so that an empty function is never called.
      const auto same = [&](const KaDbObject* a, const KaDbObject* b) { return !full || !row.same || row.same(a, b); };
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      pSource->dwgOutFields(&dwg);
      // A new object for each version and form, so nothing read earlier can hide a field that was
      // not read this time.
      KaDbObjectPtr pDwg = row.fresh();
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
      // The reader must stop exactly at the end of the data. DWG values carry no codes, so a step
      // missing from the reader shows up as bytes left over.
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
      EXPECT_TRUE(same(pSource.get(), pDwg.get())) << row.name << " DWG " << version;
      KaMemoryDwgFiler dwgAgain;
      dwgAgain.setVersion(version);
      pDwg->dwgOutFields(&dwgAgain);
      // Equal bytes also cover fields that the row's comparison does not list. Older versions are
      // exempt, since the copy may lack what they could not hold.
      EXPECT_TRUE(!full || dwgAgain.bytes() == dwg.bytes()) << row.name << " DWG " << version;

      // The same trip through DXF, again from the source and not from the DWG copy, so that a loss
      // in one form is not blamed on the other.
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      pSource->dxfOutFields(&dxf);
      KaDbObjectPtr pDxf = row.fresh();
      EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
      // Groups left over here would mean that the reader stopped before the end of what the writer
      // produced.
      EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version << ": DXF left unread";
      EXPECT_TRUE(same(pSource.get(), pDxf.get())) << row.name << " DXF " << version;
      KaMemoryDxfFiler dxfAgain;
      dxfAgain.setVersion(version);
      pDxf->dxfOutFields(&dxfAgain);
      // Compared by groups because the memory DXF filer keeps a list of them, with the same
      // exemption for older versions as in DWG.
      EXPECT_TRUE(!full || sameGroups(dxf, dxfAgain)) << row.name << " DXF " << version;
    }
  }
}
