/*
 * Tests the properties shared by entities: defaults, setters, copies, undo, filer round trips and
 * opening on locked layers. The fixture supplies either a new entity outside the drawing or one
 * resident in it; a test changes it through the public methods and compares the getters with the
 * record reached through impl(). That record also holds markers for properties set explicitly,
 * which decide what the database defaults may still fill. Several tests release an entity before
 * reopening it by its id, since the order of closing and opening is part of what they check.
 */
#include "KaDbColor.h"
#include "KaDbDictionary.h"
#include "KaEntityFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <functional>
#include <vector>

TEST_F(KaEntityTest, ANewEntityHoldsTheDefaultsOfTheRecord)
{
  KaDbEntityPtr p = newEntity();
  EXPECT_TRUE(p->layerId().isNull());
  EXPECT_TRUE(p->linetypeId().isNull());
  EXPECT_EQ(p->colorIndex(), KaCmEntityColor::kACIbyLayer);
  EXPECT_TRUE(p->colorId().isNull());
  EXPECT_TRUE(p->transparency().isByLayer());
  EXPECT_EQ(p->lineWeight(), KaDb::kLnWtByLayer);
  EXPECT_EQ(p->linetypeScale(), 1.0);
  EXPECT_EQ(p->visibility(), KaDb::kVisible);
  EXPECT_TRUE(p->castShadows());
  // Reading the defaults above must not count as setting them: no marker may be on, or the
  // database defaults would later skip that property.
  EXPECT_EQ(impl(p.get())->m_propertiesSet, 0);
  EXPECT_TRUE(p->isModifiedGraphics());
  EXPECT_EQ(p->drawable(), p.get());
}

TEST_F(KaEntityTest, DatabaseDefaultsFillWhatWasNotSet)
{
  KaDbEntityPtr p = newEntity();
  // Without a drawing there is nothing to take defaults from, so the call throws and the entity
  // can still be filled afterwards.
  EXPECT_EQ(codeOf([&] { p->setDatabaseDefaults(nullptr); }), eNoDatabase);
  p->setColorIndex(3);
  p->setLinetypeScale(2.5);
  p->setDatabaseDefaults(m_pDb.get());
  EXPECT_EQ(p->layerId(), m_pDb->getCLAYER());
  EXPECT_EQ(p->layer(), KaString(L"0"));
  EXPECT_EQ(p->colorIndex(), 3);     // set before: kept
  EXPECT_EQ(p->linetypeScale(), 2.5);
  EXPECT_EQ(p->lineWeight(), m_pDb->getCELWEIGHT());
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  // The entity has already taken ids from the first drawing, so defaults of a second one are
  // refused rather than mixed with them.
  EXPECT_EQ(codeOf([&] { p->setDatabaseDefaults(pOther.get()); }), eWrongDatabase);
  // Colour "none" is no explicit colour: the current colour replaces it.
  KaDbEntityPtr pNone = newEntity();
  pNone->setColorIndex(KaCmEntityColor::kACInone);
  pNone->setDatabaseDefaults(m_pDb.get());
  EXPECT_EQ(pNone->colorIndex(), m_pDb->getCECOLOR().colorIndex());
}

// Each setter: its result, what it stores, the marker it sets.
TEST_F(KaEntityTest, SettersStoreAndMarkWhatWasSet)
{
  struct Case
  {
    const char* name;
    std::function<KaResult(KaDbEntity*)> set;
    std::function<bool(KaDbEntity*)> stored;
    // Bits expected in m_propertiesSet after the setter has run; 0 means that the setter leaves no
    // marker.
    KaUInt8 marker;
  };
  const Case cases[] = {
      {"colour index", [](KaDbEntity* p) { return p->setColorIndex(5); }, [](KaDbEntity* p) { return p->colorIndex() == 5; },
       KaDbEntityImpl::kColorSet},
      {"true colour",
       [](KaDbEntity* p) {
         KaCmColor c;
         c.setRGB(1, 2, 3);
         return p->setColor(c);
       },
       [](KaDbEntity* p) { return p->entityColor().isByColor() && p->color().red() == 1; }, KaDbEntityImpl::kColorSet},
      {"transparency", [](KaDbEntity* p) { return p->setTransparency(KaCmTransparency(KaUInt8(100))); },
       [](KaDbEntity* p) { return p->transparency().alpha() == 100; }, KaDbEntityImpl::kTransparencySet},
      {"linetype scale", [](KaDbEntity* p) { return p->setLinetypeScale(-2.0); },
       [](KaDbEntity* p) { return p->linetypeScale() == -2.0; }, KaDbEntityImpl::kLinetypeScaleSet},
      {"lineweight", [](KaDbEntity* p) { return p->setLineWeight(KaDb::LineWeight(50)); },
       [](KaDbEntity* p) { return p->lineWeight() == 50; }, KaDbEntityImpl::kLineWeightSet},
      {"layer by name", [](KaDbEntity* p) { return p->setLayer(KaString(L"A")); },
       [](KaDbEntity* p) { return p->layer() == L"A"; }, 0},
      {"layer name missing", [](KaDbEntity* p) { return p->setLayer(KaString(L"Nope")); },
       [](KaDbEntity* p) { return p->layer() == L"0"; }, 0},
      {"visual style type 3", [](KaDbEntity* p) { return p->setVisualStyle(KaDbObjectId(), KaDbEntity::VisualStyleType(3)); },
       [](KaDbEntity*) { return true; }, 0},
      {"visibility", [](KaDbEntity* p) { return p->setVisibility(KaDb::kInvisible); },
       [](KaDbEntity* p) { return p->visibility() == KaDb::kInvisible; }, 0},
  };
  // Results stand in the order of the cases and are read by the running index i, so a new case
  // needs its result at the same position.
  const KaResult expected[] = {eOk, eOk, eOk, eOk, eOk, eOk, eKeyNotFound, eInvalidIndex, eOk};
  int i = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh entity for each case keeps markers from adding up; the comparison with c.marker
    // below is exact, not a test of one bit.
    KaDbEntityPtr p = residentEntity();
    EXPECT_EQ(c.set(p.get()), expected[i++]);
    EXPECT_TRUE(c.stored(p.get()));
    EXPECT_EQ(impl(p.get())->m_propertiesSet, c.marker);
  }
}

TEST_F(KaEntityTest, NameSettersRefuseWhatTheDrawingLacks)
{
  KaDbEntityPtr pLoose = newEntity();
  // The two name setters report the same lack of a drawing differently: the layer setter returns
  // the code, while the linetype setter throws it.
  EXPECT_EQ(pLoose->setLayer(KaString(L"A")), eNoDatabase);
  EXPECT_EQ(codeOf([&] { pLoose->setLinetype(KaString(L"X")); }), eNoDatabase);
  KaDbEntityPtr p = residentEntity();
  EXPECT_EQ(codeOf([&] { p->setLinetype(KaString(L"NoSuchLinetype")); }), KaResult(37));
}

TEST_F(KaEntityTest, HiddenLayersAreRefusedUnlessAccepted)
{
  const KaDbObjectId hidden = addLayer(L"*Hidden")->objectId();
  KaDbEntityPtr p = residentEntity();
  EXPECT_EQ(p->setLayer(hidden), KaResult(451));
  EXPECT_EQ(p->layer(), KaString(L"0"));
  // The same hidden layer that was refused above is taken once the two extra arguments are true.
  EXPECT_EQ(p->setLayer(hidden, true, true), eOk);
  // Sitting on a hidden layer, even a visible one is refused.
  EXPECT_EQ(p->setLayer(m_pLayer->objectId()), KaResult(451));
}

// The colour object is opened and checked before anything is stored.
TEST_F(KaEntityTest, SetColorIdChecksTheColourObjectFirst)
{
  KaDbEntityPtr p = residentEntity();
  p->setColorIndex(2);
  // A layer record serves as an object that exists and opens but has the wrong class. After the
  // refusal the entity must still have colour 2 and no colour id.
  const KaDbObjectId notAColor = m_pLayer->objectId();
  EXPECT_EQ(codeOf([&] { p->setColorId(notAColor); }), eNotThatKindOfClass);
  EXPECT_TRUE(p->colorId().isNull());
  EXPECT_EQ(p->colorIndex(), 2);

  KaDbColorPtr pColor = KaDbColor::createObject();
  KaCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(L"Sky", L"Book");
  pColor->setColor(named);
  const KaDbObjectId colorId = m_pDb->addKaDbObject(pColor.get());
  // The colour object is closed here, after it has joined the drawing, so that setColorId can open
  // it by its id.
  pColor.release();
  EXPECT_EQ(p->setColorId(colorId), eOk);
  EXPECT_EQ(p->colorId(), colorId);
  EXPECT_EQ(p->color().colorName(), KaString(L"Sky"));
  // A plain index replaces the named colour entirely, so the link to the colour object must go
  // with it.
  p->setColorIndex(256);
  EXPECT_TRUE(p->colorId().isNull());
}

TEST_F(KaEntityTest, ANamedColourBindsToOneColourObject)
{
  KaCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(L"Sky", L"Book");
  KaDbEntityPtr a = residentEntity();
  KaDbEntityPtr b = residentEntity();
  a->setColor(named);
  b->setColor(named);
  EXPECT_FALSE(a->colorId().isNull());
  // The first entity's setter creates the colour object in the drawing and the second finds it by
  // its key, book and name joined as Book$Sky. Two objects for one key would make equal colours
  // look different by id.
  EXPECT_EQ(a->colorId(), b->colorId());
  EXPECT_EQ(b->color().getDictionaryKey(), KaString(L"Book$Sky"));
  // Not in a drawing: no colour object.
  KaDbEntityPtr pLoose = newEntity();
  pLoose->setColor(named);
  EXPECT_TRUE(pLoose->colorId().isNull());
}

TEST_F(KaEntityTest, PropertiesFromAnotherEntityLeaveCachesAndVisualStyles)
{
  KaDbEntityPtr pSource = residentEntity();
  pSource->setLayer(KaString(L"A"));
  pSource->setColorIndex(4);
  pSource->setLineWeight(KaDb::LineWeight(35));
  // The visual style is set on the source so that its absence in the copy shows it was left out,
  // not merely unset. The layer record is just an id at hand.
  pSource->setVisualStyle(m_pLayer->objectId());
  KaDbEntityPtr p = newEntity();
  p->setPropertiesFrom(pSource.get());
  // The target was in no drawing; with the properties it also takes the drawing of the source, to
  // which the copied layer id belongs.
  EXPECT_EQ(p->database(), m_pDb.get());
  EXPECT_EQ(p->layer(), KaString(L"A"));
  EXPECT_EQ(p->colorIndex(), 4);
  EXPECT_EQ(p->lineWeight(), 35);
  EXPECT_TRUE(p->visualStyleId().isNull());
  // The three bits 0xE0 of the flags must be clear in the copy, since they speak of what the
  // source has cached, not the target.
  EXPECT_EQ(impl(p.get())->m_entityFlags & 0xE0, 0);
}

TEST_F(KaEntityTest, VisibilityIsUndoneByItsOwnRecord)
{
  KaDbEntityPtr p = residentEntity();
  const KaDbObjectId id = p->objectId();
  // The entity is closed before the undo record starts, so that the change below is made through
  // an open of its own.
  p.release();
  m_pDb->startUndoRecord();
  // The temporary pointer ends with this statement and closes the entity, so the change is
  // finished before undo() runs.
  KaDbEntityPtr(KaDbEntity::cast(id.safeOpenObject(KaDb::kForWrite).get()))->setVisibility(KaDb::kInvisible, false);
  m_pDb->undo();
  EXPECT_EQ(KaDbEntityPtr(KaDbEntity::cast(id.safeOpenObject().get()))->visibility(), KaDb::kVisible);
}

// Transparency by text: a percentage 0..90; refused with 145 as soon as the digits pass 90, however many.
TEST_F(KaEntityTest, TransparencyByTextReachesNewEntities)
{
  struct Case
  {
    const wchar_t* text;
    KaResult result;
  };
  const Case cases[] = {{L"50", eOk},
                        {L"90", eOk},
                        {L"91", eOutOfRange},
                        {L"99999999999999999999999999", eOutOfRange},
                        {L"ByBlock", eOk}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << KaString(c.text).toUtf8());
    EXPECT_EQ(codeOf([&] { m_pDb->setSysVar(L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(c.text)).get()); }),
              c.result);
  }
  m_pDb->setSysVar(L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L"50")).get());
  KaDbEntityPtr p = newEntity();
  p->setDatabaseDefaults(m_pDb.get());
  EXPECT_TRUE(p->transparency().isByAlpha());
  // The text 50 means half transparent, so alpha is half of 255: 127.5, stored as 127.
  EXPECT_EQ(p->transparency().alpha(), 127);
}

// With colour-dependent plot styles the name follows the colour and both setters answer 288, changing
// nothing; with named styles "ByLayer" and "ByBlock" are kept by their type.
TEST_F(KaEntityTest, PlotStyleNamesInColourDependentMode)
{
  KaDbEntityPtr p = residentEntity();
  kaDbSetPSTYLEMODE(m_pDb.get(), false);
  // The name is set while named styles are in force, so that the later return to this mode can
  // show that it was kept.
  ASSERT_EQ(p->setPlotStyleName(KaString(L"ByBlock")), eOk);
  EXPECT_EQ(p->plotStyleName(), KaString(L"ByBlock"));
  kaDbSetPSTYLEMODE(m_pDb.get(), true);
  const struct
  {
    // Index 0 is ByBlock and 256 is ByLayer; the indexes between them give a name built from the
    // number, so 255 becomes Color_255.
    KaUInt16 colour;
    const wchar_t* name;
  } cases[] = {{0, L"ByBlock"}, {256, L"ByLayer"}, {1, L"Color_1"}, {255, L"Color_255"}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(p->setColorIndex(c.colour), eOk);
    EXPECT_EQ(p->plotStyleName(), KaString(c.name)) << c.colour;
  }
  EXPECT_EQ(p->setPlotStyleName(KaString(L"ByLayer")), static_cast<KaResult>(288));
  EXPECT_EQ(p->setPlotStyleName(KaDb::kPlotStyleNameByLayer, KaDbObjectId()), static_cast<KaResult>(288));
  kaDbSetPSTYLEMODE(m_pDb.get(), false);
  EXPECT_EQ(p->plotStyleName(), KaString(L"ByBlock")) << "the refused setters changed nothing";
  // An entity outside a drawing has no plot style mode to consult, and the setter throws instead
  // of returning a code.
  EXPECT_THROW(newEntity()->setPlotStyleName(KaString(L"ByLayer")), KaError);
}

TEST_F(KaEntityTest, RarelySetPartsLiveApartFromTheRecordAndKeepTheirValues)
{
  // The record is repeated for every entity of a drawing; what few entities have is kept apart.
  EXPECT_LE(sizeof(KaDbEntityImpl), 80u);
  const KaDbObjectId style = m_pLayer->objectId();
  for (int type = 0; type < 3; ++type)
  {
    KaDbEntityPtr p = residentEntity();
    KaDbEntityImpl* pImpl = impl(p.get());
    // An empty name is set before anything else is kept apart, and it must read back as empty.
    pImpl->setCarriedLayerName(KaString());
    EXPECT_TRUE(pImpl->carriedLayerName().isEmpty());
    pImpl->setVisualStyle(style, type);
    pImpl->setCarriedLinetypeName(KaString(L"DASHED"));
    pImpl->createContextDataManager();
    for (int other = 0; other < 3; ++other)
      EXPECT_EQ(pImpl->visualStyleId(other), other == type ? style : KaDbObjectId()) << type << other;
    EXPECT_EQ(p->visualStyleId(KaDbEntity::VisualStyleType(type)), style);
    EXPECT_TRUE(pImpl->carriedLayerName().isEmpty());
    EXPECT_EQ(pImpl->carriedLinetypeName(), KaString(L"DASHED"));
    EXPECT_NE(pImpl->contextDataManager(), nullptr);
    // Clearing one part must not depend on the others: the context data manager is still there
    // when the style and the linetype name are emptied.
    pImpl->setVisualStyle(KaDbObjectId(), type);
    pImpl->setCarriedLinetypeName(KaString());
    EXPECT_TRUE(pImpl->visualStyleId(type).isNull());
    EXPECT_TRUE(pImpl->carriedLinetypeName().isEmpty());
  }
}

// Nearly every entity's material is ByLayer: kept as nothing in the record and read as the drawing's ByLayer
// material. Any other is kept apart and read back as set, through a copy too.
TEST_F(KaEntityTest, OnlyAMaterialOtherThanByLayerIsStored)
{
  const KaDbObjectId byLayer = m_pDb->byLayerMaterialId();
  const KaDbObjectId byBlock = m_pDb->byBlockMaterialId();
  const KaDbObjectId global = m_pDb->globalMaterialId();
  ASSERT_FALSE(byLayer.isNull());
  // The cases below rely on the current material being ByLayer, as setDatabaseDefaults is then
  // expected to store nothing.
  ASSERT_EQ(m_pDb->getCMATERIAL(), byLayer);
  struct Case
  {
    KaDbObjectId set;
    bool stored;
    bool isByLayer;
    bool isByBlock;
    bool isGlobal;
  };
  // A null id and the ByLayer id are two ways to ask for the same thing, so both rows expect
  // nothing stored and ByLayer read back.
  const Case cases[] = {{KaDbObjectId(), false, true, false, false},
                        {byLayer, false, true, false, false},
                        {byBlock, true, false, true, false},
                        {global, true, false, false, true}};
  for (const Case& c : cases)
  {
    KaDbEntityPtr p = newEntity();
    p->setDatabaseDefaults(m_pDb.get());
    EXPECT_TRUE(impl(p.get())->storedMaterialId().isNull());
    EXPECT_EQ(p->materialId(), byLayer);
    m_pDb->addKaDbObject(p.get());
    ASSERT_EQ(p->setMaterial(c.set), eOk);
    KaDbEntityImpl* pImpl = impl(p.get());
    // A null id is never read back as null: the getter answers with the drawing's ByLayer material
    // in its place.
    const KaDbObjectId expected = c.set.isNull() ? byLayer : c.set;
    EXPECT_EQ(pImpl->storedMaterialId().isNull(), !c.stored) << c.set.getHandle();
    EXPECT_EQ(p->materialId(), expected);
    EXPECT_EQ(pImpl->hasByLayerMaterial(), c.isByLayer);
    EXPECT_EQ(pImpl->hasByBlockMaterial(), c.isByBlock);
    EXPECT_EQ(pImpl->hasGlobalMaterial(), c.isGlobal);
    EXPECT_EQ(pImpl->storedMaterialId().isNull(), !c.stored) << "reading the material stores nothing";

    KaDbEntityPtr pCopy = newEntity();
    pCopy->setPropertiesFrom(p.get());
    // The stored ids are compared, not the ones read, so a copy that turned an unstored ByLayer
    // into a stored id would fail.
    EXPECT_EQ(impl(pCopy.get())->storedMaterialId(), pImpl->storedMaterialId());
    // Both kinds of filer are tried, since copying within memory and writing a file may encode the
    // material differently.
    for (const KaDb::FilerType type : {KaDb::kCopyFiler, KaDb::kFileFiler})
    {
      KaMemoryDwgFiler out;
      out.setFilerType(type);
      out.setVersion(KaDb::kDHL_2018);
      out.setDatabase(m_pDb.get());
      p->dwgOutFields(&out);
      KaDbEntityPtr pRead = residentEntity();
      KaMemoryDwgFiler in;
      in.setFilerType(type);
      in.setVersion(KaDb::kDHL_2018);
      in.setDatabase(m_pDb.get());
      in.wrBytes(out.bytes().data(), static_cast<KaUInt32>(out.bytes().size()));
      // Writing left the position at the end of the bytes, so the filer must go back to the start
      // before the entity reads from it.
      in.rewind();
      ASSERT_EQ(pRead->dwgInFields(&in), eOk);
      EXPECT_EQ(pRead->materialId(), expected) << type;
      EXPECT_EQ(impl(pRead.get())->hasByLayerMaterial(), c.isByLayer) << type;
    }
  }
}

// Group 67 as read says where an entity goes while the drawing's block records are not built: it is no
// property, so neither the properties set by a file read, nor copied properties, nor the flat form touch it.
TEST_F(KaEntityTest, PaperSpaceAsReadStaysWithItsRecord)
{
  KaDbEntityPtr pSource = residentEntity();
  KaDbEntityImpl* pImpl = impl(pSource.get());
  EXPECT_FALSE(pImpl->paperSpaceAsRead());
  pImpl->setPaperSpaceAsRead(true);
  pImpl->setAllPropertiesSetFromFile();
  // A setter that runs after the mark is on must add its own bit without clearing the paper-space
  // one.
  pSource->setColorIndex(3);
  EXPECT_TRUE(pImpl->paperSpaceAsRead());
  // The mark shares m_propertiesSet with the property bits, so it is masked out before they are
  // compared.
  EXPECT_EQ(pImpl->m_propertiesSet & ~KaDbEntityImpl::kPaperSpaceAsRead, KaDbEntityImpl::kAllSetFromFile);
  KaDbEntityPtr pCopy = newEntity();
  pCopy->setPropertiesFrom(pSource.get());
  EXPECT_FALSE(impl(pCopy.get())->paperSpaceAsRead());
  // Compared without the mask: the copy has the property bits of the source but not its
  // paper-space mark.
  EXPECT_EQ(impl(pCopy.get())->m_propertiesSet, KaDbEntityImpl::kAllSetFromFile);
  // The source has the mark on, while the reading entity starts once without it and once with it.
  // It must keep its own value both times, so the mark is neither written nor reset by the read.
  for (const bool asRead : {false, true})
  {
    KaMemoryDwgFiler out;
    out.setFilerType(KaDb::kCopyFiler);
    out.setVersion(KaDb::kDHL_2018);
    out.setDatabase(m_pDb.get());
    pSource->dwgOutFields(&out);
    KaDbEntityPtr pRead = residentEntity();
    impl(pRead.get())->setPaperSpaceAsRead(asRead);
    KaMemoryDwgFiler in;
    in.setFilerType(KaDb::kCopyFiler);
    in.setVersion(KaDb::kDHL_2018);
    in.setDatabase(m_pDb.get());
    in.wrBytes(out.bytes().data(), static_cast<KaUInt32>(out.bytes().size()));
    in.rewind();
    ASSERT_EQ(pRead->dwgInFields(&in), eOk);
    EXPECT_EQ(impl(pRead.get())->paperSpaceAsRead(), asRead);
    EXPECT_EQ(impl(pRead.get())->m_propertiesSet & ~KaDbEntityImpl::kPaperSpaceAsRead, KaDbEntityImpl::kAllSetFromFile);
  }
  pImpl->setPaperSpaceAsRead(false);
  EXPECT_FALSE(pImpl->paperSpaceAsRead());
  EXPECT_EQ(pImpl->m_propertiesSet, KaDbEntityImpl::kAllSetFromFile);
}

// A transparency other than by layer is kept apart from the record, and by layer again where it is set so.
TEST_F(KaEntityTest, TransparencyKeptApartKeepsItsValue)
{
  KaDbEntityPtr p = residentEntity();
  EXPECT_TRUE(p->transparency().isByLayer());
  const KaCmTransparency half(KaUInt8(128));
  // The order matters: the last value, by layer, follows two that are kept apart, so it also
  // checks that the earlier value is taken away again.
  for (const KaCmTransparency& t : {half, KaCmTransparency(KaCmTransparency::kByBlock), KaCmTransparency()})
  {
    ASSERT_EQ(p->setTransparency(t), eOk);
    EXPECT_EQ(p->transparency(), t);
    KaDbEntityPtr pCopy = newEntity();
    pCopy->setPropertiesFrom(p.get());
    EXPECT_EQ(pCopy->transparency(), t);
  }
  // The object's side record holds what is kept apart: a close does not let it go.
  ASSERT_EQ(p->setTransparency(half), eOk);
  const KaDbObjectId id = p->objectId();
  // Closing the entity leaves the id as the way back to it, so the value checked next must have
  // outlived the close.
  p.release();
  KaDbObjectPtr pAgain = id.openObject(KaDb::kForRead);
  EXPECT_EQ(KaDbEntity::cast(pAgain.get())->transparency(), half);
}

// A damaged file's owners that lead round in a ring (of one, two or three entities): no block, and the walk ends.
TEST_F(KaEntityTest, OwnersInARingGiveNoBlock)
{
  for (int ring = 1; ring <= 3; ++ring)
  {
    SCOPED_TRACE(ring);
    std::vector<KaDbEntityPtr> entities;
    for (int i = 0; i < ring; ++i)
      entities.push_back(residentEntity());
    for (int i = 0; i < ring; ++i)
      entities[static_cast<std::size_t>(i)]->setOwnerId(entities[static_cast<std::size_t>((i + 1) % ring)]->objectId());
    // Reached from outside the ring too.
    KaDbEntityPtr pOutside = residentEntity();
    // From here the walk never returns to its starting entity, so stopping when the start is met
    // again would not be enough.
    pOutside->setOwnerId(entities.front()->objectId());
    for (const KaDbEntityPtr& p : entities)
      EXPECT_TRUE(p->blockId().isNull());
    EXPECT_TRUE(pOutside->blockId().isNull());
  }
}

// A locked layer refuses write and notify opens of its entities only while the host honours locked layers.
TEST_F(KaEntityTest, LockedLayersRefuseChangesWhereTheHostHonoursThem)
{
  KaDbEntityPtr p = residentEntity();
  const KaDbObjectId layerId = m_pLayer->objectId();
  ASSERT_EQ(p->setLayer(layerId), eOk);
  const KaDbObjectId id = p->objectId();
  // The entity must be closed before the opens below, or their results would reflect the open
  // entity and not the layer's lock.
  p.release();
  const auto lock = [&](bool locked) {
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(layerId.safeOpenObject(KaDb::kForWrite).get());
    pLayer->setIsLocked(locked);
  };
  // The fixture still holds the layer open; it is released so that the lambda can open it for
  // write.
  m_pLayer.release();
  lock(true);
  const auto openResult = [&](KaDb::OpenMode mode) {
    KaDbObjectPtr pOpened;
    return id.openObject(pOpened, mode);
  };
  ASSERT_FALSE(m_host.getHonourLockedLayer());
  // The layer is already locked here, yet the write open succeeds, because the host does not
  // honour locks at this point.
  EXPECT_EQ(openResult(KaDb::kForWrite), eOk);
  m_host.setHonourLockedLayer(true);
  // Puts the host's setting back when the test is left, even by an exception, so that the entities
  // can still be opened for write during clean-up.
  struct Restore
  {
    KaRoundTripHost& host;
    ~Restore() { host.setHonourLockedLayer(false); }
  } restore{m_host};
  EXPECT_EQ(openResult(KaDb::kForWrite), KaResult(95));
  EXPECT_EQ(openResult(KaDb::kForNotify), KaResult(95));
  EXPECT_EQ(openResult(KaDb::kForRead), eOk);
  // Unlocking works while the host honours locks: the refusal concerns entities on the layer, not
  // the layer's own record.
  lock(false);
  EXPECT_EQ(openResult(KaDb::kForWrite), eOk);
}
