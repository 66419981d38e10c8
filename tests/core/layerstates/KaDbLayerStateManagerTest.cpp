/*
 * Runs a layer state manager against freshly created drawings and checks its result codes, the
 * layers it leaves behind and the notices it sends. The basic path is to save a state, change the
 * layers, then compare or restore, while a recorder attached to the manager keeps the order of the
 * notices. The fixture holds layers A and B open from its set-up, so a test lets go of them before
 * the manager works on the layer table. Some tests build records and exchange texts by hand to
 * reach the reader's edge cases, and others use a second drawing with its own manager to receive
 * imported or copied states.
 */
#include <gtest/gtest.h>

#include "KaDbBlockTableRecord.h"
#include "KaDbLayerState.h"
#include "KaDbViewport.h"
#include "KaDbLayerStateManager.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbPlaceHolder.h"
#include "KaDbDictionary.h"
#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaLayerStatesFixture.h"
#include "KaMemoryStreamImpl.h"
#include "KaResBuf.h"
#include "KaStreamBuf.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "LayerStateData.h"

namespace
{
using KaTestStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// Turns a notice into one string, the event and then the name, as in "created S". Comparing the
// whole vector therefore checks the content, the order and the absence of further notices at once.
// A rename carries both names, joined as "S>T".
class Recorder : public KaDbLayerStateManagerReactor
{
public:
  void layerStateCreated(const KaString& name, const KaDbObjectId&) override { add(L"created", name); }
  void layerStateCompareFailed(const KaString& name, const KaDbObjectId&) override { add(L"compareFailed", name); }
  void layerStateToBeRestored(const KaString& name, const KaDbObjectId&) override { add(L"toBeRestored", name); }
  void layerStateRestored(const KaString& name, const KaDbObjectId&) override { add(L"restored", name); }
  void layerStateToBeDeleted(const KaString& name, const KaDbObjectId&) override { add(L"toBeDeleted", name); }
  void layerStateDeleted(const KaString& name) override { add(L"deleted", name); }
  void layerStateToBeRenamed(const KaString& a, const KaString& b) override { add(L"toBeRenamed", a + L">" + b); }
  void layerStateRenamed(const KaString& a, const KaString& b) override { add(L"renamed", a + L">" + b); }
  void abortLayerStateRename(const KaString& a, const KaString& b) override { add(L"abortRename", a + L">" + b); }
  std::vector<std::wstring> events;

private:
  void add(const wchar_t* what, const KaString& name) { events.push_back(std::wstring(what) + L" " + name.str()); }
};

// Gives a test a drawing with layer 0, A in color 1 and B, and a manager that is already being
// recorded. The recorder is attached before a test saves anything, so its list starts with the
// first save.
class LayerStates : public KaLayerStatesTest
{
protected:
  void SetUp() override
  {
    KaLayerStatesTest::SetUp();
    m_pManager = kadbGetLayerStateManager(m_pDb.get());
    m_pManager->addReactor(&m_recorder);
    m_pA = addLayer(L"A");
    m_pA->setColorIndex(1);
    m_pB = addLayer(L"B");
  }
  void TearDown() override
  {
    m_pA.release();
    m_pB.release();
    // The recorder is a member and dies with the fixture, so it is taken off while it and the
    // manager both exist. A manager that lived on would otherwise notify a dead object.
    m_pManager->removeReactor(&m_recorder);
    m_pManager.release();
    KaLayerStatesTest::TearDown();
  }
  // Opens the layer afresh by name, so a test sees what the drawing now holds and not an old
  // pointer. Used as a temporary, the returned pointer is gone at the end of the statement, and
  // the layer is not held during the next manager call.
  KaDbLayerTableRecordPtr layer(const wchar_t* name, KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbLayerTablePtr pTable(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
    return KaDbLayerTableRecordPtr(pTable->getAt(KaString(name)).safeOpenObject(mode));
  }
  // Drops the set-up's pointers early, so that the manager can open both layers itself. TearDown
  // releases them again, which does nothing more once they are empty.
  void closeLayers()
  {
    m_pA.release();
    m_pB.release();
  }

  KaStaticRxObject<Recorder> m_recorder;
  KaDbLayerStateManagerPtr m_pManager;
  KaDbLayerTableRecordPtr m_pA;
  KaDbLayerTableRecordPtr m_pB;
};

// Copies into a standard vector so that one comparison covers length, order and spelling.
std::vector<std::wstring> namesOf(const KaArray<KaString>& names)
{
  std::vector<std::wstring> out;
  for (const KaString& n : names)
    out.push_back(n.str());
  return out;
}
} // namespace

TEST_F(LayerStates, SaveCompareRestore)
{
  closeLayers();
  ASSERT_EQ(m_pManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll), eOk);
  // Saved as "S" and found as "s": the lookup of a state ignores case.
  EXPECT_TRUE(m_pManager->hasLayerState(KaString(L"s")));
  EXPECT_TRUE(m_pManager->compareLayerStateToDb(KaString(L"S"), KaDbObjectId()));
  // The state lists only the layers present when it was saved, so a later layer does not make the
  // comparison fail.
  addLayer(L"NEW").release();
  EXPECT_TRUE(m_pManager->compareLayerStateToDb(KaString(L"S"), KaDbObjectId()));
  // Two layers now differ from the state in two properties, color and on/off. The comparison below
  // still sends a single compareFailed.
  layer(L"A", KaDb::kForWrite)->setColorIndex(5);
  layer(L"B", KaDb::kForWrite)->setIsOff(true);
  EXPECT_FALSE(m_pManager->compareLayerStateToDb(KaString(L"S"), KaDbObjectId()));
  ASSERT_EQ(m_pManager->restoreLayerState(KaString(L"S")), eOk);
  EXPECT_EQ(layer(L"A")->colorIndex(), 1);
  EXPECT_FALSE(layer(L"B")->isOff());
  EXPECT_TRUE(m_pManager->compareLayerStateToDb(KaString(L"S"), KaDbObjectId()));
  KaString last;
  KaDbObjectId lastId;
  EXPECT_EQ(m_pManager->getLastRestoredLayerState(last, lastId), eOk);
  EXPECT_EQ(last, KaString(L"S"));
  // Four comparisons ran but only the failing one left an entry; those that pass are silent. The
  // restore is framed by its two notices.
  EXPECT_EQ(m_recorder.events,
            (std::vector<std::wstring>{L"created S", L"compareFailed S", L"toBeRestored S", L"restored S"}));
  // Deleting it: the last restored name stays, its record is gone.
  EXPECT_EQ(m_pManager->deleteLayerState(KaString(L"S")), eOk);
  EXPECT_EQ(m_pManager->getLastRestoredLayerState(last, lastId), eKeyNotFound);
  EXPECT_EQ(last, KaString(L"S"));
}

// The calls run while the table is being initialized, from top to bottom, so a row works on what
// the rows above it left. S is already U when the description is set, and moving a row can change
// the results after it.
TEST_F(LayerStates, ResultCodes)
{
  closeLayers();
  m_pManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll);
  m_pManager->saveLayerState(KaString(L"T"), KaDbLayerStateManager::kLsColor);
  // Drops the two created notices of the saves, so that only what the rows cause is compared
  // below.
  m_recorder.events.clear();
  KaUInt32 mask = 0;
  KaString text;
  struct Case
  {
    const char* what;
    KaResult result;
    KaResult expected;
  } cases[] = {
      {"save empty", m_pManager->saveLayerState(KaString(), 1), eInvalidInput},
      {"restore empty", m_pManager->restoreLayerState(KaString()), eInvalidInput},
      {"restore missing", m_pManager->restoreLayerState(KaString(L"nope")), eKeyNotFound},
      {"delete empty", m_pManager->deleteLayerState(KaString()), eInvalidInput},
      {"delete missing", m_pManager->deleteLayerState(KaString(L"nope")), eKeyNotFound},
      {"rename onto existing", m_pManager->renameLayerState(KaString(L"S"), KaString(L"T")), eKeyNotFound},
      {"rename", m_pManager->renameLayerState(KaString(L"S"), KaString(L"U")), eOk},
      {"mask missing", m_pManager->getLayerStateMask(KaString(L"nope"), mask), eInvalidKey},
      {"set mask", m_pManager->setLayerStateMask(KaString(L"T"), 0x8015), eOk},
      {"get mask", m_pManager->getLayerStateMask(KaString(L"T"), mask), eOk},
      {"set description", m_pManager->setLayerStateDescription(KaString(L"U"), KaString(L"walls")), eOk},
      {"get description", m_pManager->getLayerStateDescription(KaString(L"U"), text), eOk},
      {"copy from the same drawing", m_pManager->importLayerStateFromDb(KaString(L"U"), m_pDb.get()), eOk},
      {"copy from no drawing", m_pManager->importLayerStateFromDb(KaString(L"U"), nullptr), eNoDatabase},
      {"copy missing", m_pManager->importLayerStateFromDb(KaString(L"nope"), m_pDb.get()), eInvalidKey},
  };
  // Only compares: by now the calls have all run, and mask and text hold what their rows read.
  for (const Case& c : cases)
    EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(mask, 0x8015u);
  EXPECT_EQ(text, KaString(L"walls"));
  // The refused rename is announced first and then aborted, so a listener must not take
  // toBeRenamed as done. The other rows, among them the failed restores and deletes and the copy
  // from the same drawing, add no notice.
  EXPECT_EQ(m_recorder.events, (std::vector<std::wstring>{L"toBeRenamed S>T", L"abortRename S>T",
                                                          L"toBeRenamed S>U", L"renamed S>U"}));
  KaArray<KaString> names;
  m_pManager->getLayerStateNames(names, false, true);
  EXPECT_EQ(namesOf(names), std::vector<std::wstring>{L"U"}); // T is hidden; U keeps S's place
  names.clear();
  // With the first flag true the hidden state is listed as well, after U.
  m_pManager->getLayerStateNames(names, true, true);
  EXPECT_EQ(namesOf(names), (std::vector<std::wstring>{L"U", L"T"}));
}

// Covers which layers a state lists, which mask a restore obeys and what the flag for unlisted
// layers does. The steps build on each other: G starts with A alone and gains B near the end.
TEST_F(LayerStates, RestoreMasksAndFlags)
{
  // The id is read while A is still open, since closeLayers empties the pointer.
  KaArray<KaDbObjectId> onlyA;
  onlyA.append(m_pA->objectId());
  closeLayers();
  // A state that names A only, all properties.
  ASSERT_EQ(KaDbLayerState::saveGroup(m_pDb.get(), KaString(L"G"), onlyA, KaDbLayerStateManager::kLsOnOff, 0, 0), eOk);
  // NEW does not exist in this drawing, and the removal still returns eOk. A, which is not named
  // here, has to stay listed.
  KaArray<KaString> drop;
  for (const wchar_t* name : {L"B", L"0", L"NEW"})
    drop.append(KaString(name));
  ASSERT_EQ(m_pManager->removeLayerStateLayers(KaString(L"G"), drop), eOk);
  KaArray<KaString> listed;
  m_pManager->getLayerStateLayers(listed, KaString(L"G"));
  EXPECT_EQ(namesOf(listed), std::vector<std::wstring>{L"A"});
  KaArray<KaString> others;
  // The last argument turns the question round: the result is the drawing's layers that the state
  // does not list, here 0 and B.
  m_pManager->getLayerStateLayers(others, KaString(L"G"), true);
  EXPECT_EQ(namesOf(others), (std::vector<std::wstring>{L"0", L"B"}));

  layer(L"A", KaDb::kForWrite)->setIsOff(true);
  // Mask 0 changes no listed layer; switching the others off still acts.
  const KaUInt32 none = 0;
  // A mask passed by pointer takes the place of the stored one for this call only. With 0, A keeps
  // its off state although G recorded it as on, while the flag turns off B, which G does not list.
  // The next restore passes no pointer and so falls back on the stored kLsOnOff.
  ASSERT_EQ(m_pManager->restoreLayerState(KaString(L"G"), KaDbObjectId(), LayerStateData::kRestoreOffOthers, &none), eOk);
  EXPECT_TRUE(layer(L"A")->isOff());
  EXPECT_TRUE(layer(L"B")->isOff());
  // The stored mask switches A on.
  ASSERT_EQ(m_pManager->restoreLayerState(KaString(L"G")), eOk);
  EXPECT_FALSE(layer(L"A")->isOff());

  // Adding a listed layer again changes nothing; a new one is captured as it is.
  KaArray<KaDbObjectId> ids;
  // A is already in G and B is not, so one call covers both the repeated and the new layer.
  ids.append(layer(L"A")->objectId());
  ids.append(layer(L"B")->objectId());
  EXPECT_EQ(m_pManager->addLayerStateLayers(KaString(L"G"), ids), eOk);
  // The array still holds A from the earlier call. The result is A, B and not A, A, B, so the call
  // replaces the contents instead of appending.
  m_pManager->getLayerStateLayers(listed, KaString(L"G"));
  EXPECT_EQ(namesOf(listed), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(m_pManager->addLayerStateLayers(KaString(L"nope"), ids), eInvalidKey);
  // An empty list succeeds even for a state that does not exist. The missing name counts as an
  // error only when there is something to add, as the line above shows.
  EXPECT_EQ(m_pManager->addLayerStateLayers(KaString(L"nope"), KaArray<KaDbObjectId>()), eOk);
}

// Feeds the reader hand-made records to pin how single items become an entry's flags and color.
// The items are chained, stored in an xrecord and read back through KaDbLayerState::read.
TEST_F(LayerStates, EntryItems)
{
  closeLayers();
  struct Case
  {
    std::vector<std::pair<int, int>> items; // code, value; 8 carries the layer name "A"
    // Flags expected after reading, which need not equal the stored number. The first row stores
    // 0x201 and expects 0x21: bit 0x1 is kept, 0x200 does not come through and 0x20 is set. Rows
    // without a 90 item expect 0.
    KaUInt32 flags;
    // Color method expected from the 62 item. Here -1 gives by-layer, -2 gives by-block and 3 an
    // indexed color, while -3 leaves the method a new KaCmColor has, just as having no 62 item
    // does.
    KaCmEntityColor::ColorMethod method;
  } cases[] = {
      {{{8, 0}, {90, 0x201}}, 0x21, KaCmColor().colorMethod()},
      {{{8, 0}, {62, -3}}, 0, KaCmColor().colorMethod()},
      {{{8, 0}, {62, -1}}, 0, KaCmEntityColor::kByLayer},
      {{{8, 0}, {62, -2}}, 0, KaCmEntityColor::kByBlock},
      {{{8, 0}, {62, 3}}, 0, KaCmEntityColor::kByACI},
  };
  for (const Case& c : cases)
  {
    // The 91 item stands before the entry and adds no layer itself, as the length of 1 checked
    // below shows. pHead keeps the start of the chain while pLast moves along its end.
    KaResBufPtr pHead = KaResBuf::newRb(91, KaInt32(-1));
    KaResBufPtr pLast = pHead;
    for (const auto& [code, value] : c.items)
    {
      // The value's type has to suit the group code: a string for 8, a 32-bit integer for 90 and a
      // 16-bit one for 62.
      KaResBufPtr p = code == 8    ? KaResBuf::newRb(8, KaString(L"A"))
                      : code == 90 ? KaResBuf::newRb(90, KaInt32(value))
                                   : KaResBuf::newRb(code, KaInt16(value));
      pLast->setNext(p.get());
      pLast = p;
    }
    KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
    pXrecord->setFromRbChain(pHead.get(), m_pDb.get());
    LayerStateData data;
    KaDbLayerState::read(pXrecord.get(), m_pDb.get(), data);
    // Asserted and not merely expected, because the next two lines index the first layer.
    ASSERT_EQ(data.layers.length(), 1u);
    EXPECT_EQ(data.layers[0].flags, c.flags);
    EXPECT_EQ(data.layers[0].color.colorMethod(), c.method);
  }
  // An entry that begins otherwise is refused.
  KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
  // An entry has to open with its layer name under code 8, and this one opens with a color.
  KaResBufPtr pBad = KaResBuf::newRb(62, KaInt16(1));
  pXrecord->setFromRbChain(pBad.get(), m_pDb.get());
  KaSmartPtr<KaDbXrecDxfFiler> pFiler(new KaDbXrecDxfFiler(pXrecord.get(), m_pDb.get()), kKaRxObjAttach);
  LayerStateData::LayerState entry;
  // The lambda drops whatever dxfIn returns, so the code can only come from an error it throws,
  // which codeOf turns into a value to compare.
  EXPECT_EQ(codeOf([&] { entry.dxfIn(pFiler.get()); }), eInvalidGroupCode);
}

// Takes a state out of one drawing as text and into another that has no layer A. The import brings
// the state, and the restore afterwards shows A there with color 1 and locked.
TEST_F(LayerStates, ExchangeThroughAStream)
{
  m_pA->setIsLocked(true);
  closeLayers();
  ASSERT_EQ(m_pManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll), eOk);
  KaSmartPtr<KaStreamBuf> pStream = KaTestStream::createObject();
  ASSERT_EQ(m_pManager->exportLayerState(KaString(L"S"), pStream.get()), eOk);
  // An unknown name is refused. The same stream is used next, so the failed call must leave the
  // exported text readable.
  EXPECT_EQ(m_pManager->exportLayerState(KaString(L"nope"), pStream.get()), eInvalidKey);
  {
    // Names, never ids: the file fits any drawing.
    std::string text(pStream->length(), '\0');
    // Exporting leaves the position behind the written text, so the stream is rewound before its
    // whole length is read.
    pStream->seek(0, KaDb::kSeekFromStart);
    pStream->getBytes(text.data(), KaUInt32(text.size()));
    EXPECT_NE(text.find("LAYERSTATEDICTIONARY"), std::string::npos);
    // A layer is named by a group code 8 line with its name on the next line. In DXF the codes 330
    // and 331 carry object ids, which would mean nothing in another drawing.
    EXPECT_NE(text.find("\n  8\nA\n"), std::string::npos);
    EXPECT_EQ(text.find("\n330\n"), std::string::npos);
    EXPECT_EQ(text.find("\n331\n"), std::string::npos);
  }

  KaDbDatabasePtr pOther = m_host.createDatabase(true, KaDb::kEnglish);
  KaDbLayerStateManagerPtr pOtherManager = kadbGetLayerStateManager(pOther.get());
  KaString name;
  // Reading the text above left the stream at its end and nothing rewinds it here, so the import
  // has to start from the beginning by itself. The same holds for the second import below.
  ASSERT_EQ(pOtherManager->importLayerState(pStream.get(), &name), eOk);
  EXPECT_EQ(name, KaString(L"S"));
  EXPECT_TRUE(pOtherManager->hasLayerState(KaString(L"S")));
  ASSERT_EQ(pOtherManager->restoreLayerState(KaString(L"S")), eOk);
  {
    KaDbLayerTablePtr pTable(pOther->getLayerTableId().safeOpenObject(KaDb::kForRead));
    KaDbLayerTableRecordPtr pA(pTable->getAt(KaString(L"A")).safeOpenObject(KaDb::kForRead));
    EXPECT_EQ(pA->colorIndex(), 1);
    EXPECT_TRUE(pA->isLocked());
  }
  // A second import finds the name taken and changes nothing.
  EXPECT_TRUE(KaDbLayerState::importData(pOther.get(), pStream.get(), &name));
  // The manager goes before the drawing it works on.
  pOtherManager.release();
  pOther.release();
}

// Uses two kinds of broken text. A wrong head gives eInvalidGroupCode; a good head with a broken
// body gives whatever error the reader raised. In both cases neither state S nor layer X may
// appear, so nothing may be written before the whole text has been read.
TEST_F(LayerStates, RefusedImportsChangeNothing)
{
  closeLayers();
  // The first text has the dictionary name in lower case, so this name, unlike a state's, is
  // matched with case. The second has STATE in place of LAYERSTATE, and the third is empty.
  const std::string heads[] = {
      "  0\nlayerstatedictionary\n  0\nLAYERSTATE\n  1\nS\n  8\nX\n",
      "  0\nLAYERSTATEDICTIONARY\n  0\nSTATE\n  1\nS\n  8\nX\n",
      "",
  };
  for (const std::string& text : heads)
  {
    KaSmartPtr<KaStreamBuf> pStream = KaTestStream::createObject();
    pStream->putBytes(text.data(), KaUInt32(text.size()));
    KaString name;
    EXPECT_EQ(m_pManager->importLayerState(pStream.get(), &name), eInvalidGroupCode) << text;
    // The lower-level function reports by throwing the code that the manager returns. It reads the
    // same stream again, so the first refusal does not change the outcome.
    EXPECT_EQ(codeOf([&] { KaDbLayerState::importData(m_pDb.get(), pStream.get(), nullptr); }), eInvalidGroupCode);
    EXPECT_FALSE(m_pManager->hasLayerState(KaString(L"S")));
    KaDbLayerTablePtr pTable(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
    EXPECT_FALSE(pTable->has(KaString(L"X")));
  }
  // A good head over a broken body: the reader's error passes, with nothing stored or created.
  const std::string bodies[] = {
      "  0\nLAYERSTATEDICTIONARY\n  0\nLAYERSTATE\n  1\nS\n  8\nX\n 90\nnot a number\n",
      "  0\nLAYERSTATEDICTIONARY\n  0\nLAYERSTATE\n  1\nS\n  8\nX\nfoo\n",
      "  0\nLAYERSTATEDICTIONARY\n  0\nLAYERSTATE\n  1\nS\n  8\nX\n 62\n",
  };
  // The three bodies break in different places: a word where code 90 needs a number, "foo" where a
  // group code should stand, and a code 62 with the text ending before its value.
  for (const std::string& text : bodies)
  {
    KaSmartPtr<KaStreamBuf> pStream = KaTestStream::createObject();
    pStream->putBytes(text.data(), KaUInt32(text.size()));
    // Here the manager lets the error through as an exception, unlike for a bad head, so a caller
    // has to expect both ways of failing.
    const KaResult result = codeOf([&] { m_pManager->importLayerState(pStream.get()); });
    EXPECT_NE(result, eOk) << text;
    EXPECT_FALSE(m_pManager->hasLayerState(KaString(L"S"))) << text;
    KaDbLayerTablePtr pTable(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
    EXPECT_FALSE(pTable->has(KaString(L"X"))) << text;
  }
}

// Saves and restores with the settings of one viewport, where A is frozen and green while the
// layer itself is neither. The viewport is thawed again before the restore, so that finding A
// frozen there proves that the restore acted.
TEST_F(LayerStates, ThroughAViewport)
{
  KaDbViewportPtr pViewport = KaDbViewport::createObject();
  {
    // The viewport gets its object id by being appended to the drawing, so this comes before the
    // id is read. The inner block lets go of paper space at once.
    KaDbBlockTableRecordPtr pPaper(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite));
    pPaper->appendKaDbEntity(pViewport.get());
  }
  const KaDbObjectId viewportId = pViewport->objectId();
  const KaDbObjectId aId = m_pA->objectId();
  KaDbObjectIdArray onlyA;
  onlyA.append(aId);
  pViewport->freezeLayersInViewport(onlyA);
  KaCmColor green;
  green.setColorIndex(3);
  // The viewport id makes this an override for that viewport; A's own color stays 1.
  m_pA->setColor(green, viewportId);
  // Viewport and layers are both let go before the save, which opens them itself.
  pViewport.release();
  closeLayers();
  ASSERT_EQ(m_pManager->saveLayerState(KaString(L"V"), KaDbLayerStateManager::kLsAll, viewportId), eOk);
  EXPECT_TRUE(m_pManager->layerStateHasViewportData(KaString(L"V")));
  EXPECT_TRUE(m_pManager->compareLayerStateToDb(KaString(L"V"), viewportId));
  EXPECT_FALSE(m_pManager->compareLayerStateToDb(KaString(L"V"), KaDbObjectId())); // A is frozen only there
  {
    KaDbViewportPtr pOpen(viewportId.safeOpenObject(KaDb::kForWrite));
    pOpen->thawLayersInViewport(onlyA);
  }
  layer(L"B", KaDb::kForWrite)->setIsOff(true);
  ASSERT_EQ(m_pManager->restoreLayerState(KaString(L"V"), viewportId), eOk);
  KaDbViewportPtr pAfter(viewportId.safeOpenObject(KaDb::kForRead));
  EXPECT_TRUE(pAfter->isLayerFrozenInViewport(aId));
  // Through a viewport the global on/off is not restored, except that a layer thawed there is turned on.
  EXPECT_FALSE(layer(L"B")->isOff());
  // The freeze belongs to the viewport and must not end up on the layer itself.
  EXPECT_FALSE(layer(L"A")->isFrozen());
  // Not a viewport: saving fails with the cast's code, restoring takes it as none.
  EXPECT_EQ(m_pManager->saveLayerState(KaString(L"W"), KaDbLayerStateManager::kLsAll, aId), eNotThatKindOfClass);
  EXPECT_EQ(m_pManager->restoreLayerState(KaString(L"V"), aId), eOk);
}

namespace
{
// A second drawing to copy states into, its notices recorded.
class LayerStatesCopied : public LayerStates
{
protected:
  void SetUp() override
  {
    // The base runs first because it sets up the first drawing and its manager, on which the tests
    // here also rely.
    LayerStates::SetUp();
    m_pOther = m_host.createDatabase(true, KaDb::kEnglish);
    m_pOtherManager = kadbGetLayerStateManager(m_pOther.get());
    m_pOtherManager->addReactor(&m_otherRecorder);
  }
  void TearDown() override
  {
    // Undone in reverse: the recorder comes off, then the manager goes, then its drawing, and last
    // the base part.
    m_pOtherManager->removeReactor(&m_otherRecorder);
    m_pOtherManager.release();
    m_pOther.release();
    LayerStates::TearDown();
  }
  KaDbObjectId addLinetype(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbLinetypeTablePtr pTable(pDb->getLinetypeTableId().safeOpenObject(KaDb::kForWrite));
    KaSmartPtr<KaDbLinetypeTableRecord> pLinetype = KaDbLinetypeTableRecord::createObject();
    pLinetype->setName(KaString(name));
    return pTable->add(pLinetype.get());
  }
  // Opens the table as the common base type, so one helper serves both linetypes and layers.
  static bool hasRecord(KaDbDatabase* pDb, const KaDbObjectId& tableId, const wchar_t* name)
  {
    KaDbSymbolTablePtr pTable(tableId.safeOpenObject(KaDb::kForRead));
    return pTable->has(KaString(name));
  }
  static bool hasPlotStyle(KaDbDatabase* pDb, const wchar_t* name)
  {
    // False asks for the dictionary without creating it, so the check does not alter the drawing.
    // A null id then means that there are no plot styles, and the test before && keeps it from
    // being opened.
    const KaDbObjectId id = pDb->getPlotStyleNameDictionaryId(false);
    return !id.isNull() && KaSmartPtr<KaDbDictionary>(id.safeOpenObject(KaDb::kForRead))->has(KaString(name));
  }

  KaStaticRxObject<Recorder> m_otherRecorder;
  KaDbDatabasePtr m_pOther;
  KaDbLayerStateManagerPtr m_pOtherManager;
};
} // namespace

// Follows a copied state in two stages. The copy brings the state and the records it may need, but
// gives the new layers default properties; only the restore applies the saved color, lock and
// linetype.
TEST_F(LayerStatesCopied, AStateComesWithItsLayersLinetypesAndPlotStyles)
{
  // A uses DASHED and no layer uses UNUSED, so the two show that linetypes are copied whether used
  // or not.
  const KaDbObjectId dashed = addLinetype(m_pDb.get(), L"DASHED");
  addLinetype(m_pDb.get(), L"UNUSED");
  {
    // True creates the dictionary if the drawing has none yet.
    KaSmartPtr<KaDbDictionary> pStyles(m_pDb->getPlotStyleNameDictionaryId(true).safeOpenObject(KaDb::kForWrite));
    KaSmartPtr<KaDbPlaceHolder> pThick = KaDbPlaceHolder::createObject();
    pStyles->setAt(KaString(L"Thick"), pThick.get());
  }
  m_pA->setLinetypeObjectId(dashed);
  m_pA->setIsLocked(true);
  closeLayers();
  ASSERT_EQ(m_pManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll), eOk);
  ASSERT_EQ(m_pManager->setLayerStateDescription(KaString(L"S"), KaString(L"walls")), eOk);

  ASSERT_EQ(m_pOtherManager->importLayerStateFromDb(KaString(L"S"), m_pDb.get()), eOk);
  EXPECT_TRUE(m_pOtherManager->hasLayerState(KaString(L"S")));
  EXPECT_TRUE(m_otherRecorder.events.empty()); // a copy is no new state of the user's
  // Every linetype the drawing lacked, used or not; the layers the state names, with default properties.
  EXPECT_TRUE(hasRecord(m_pOther.get(), m_pOther->getLinetypeTableId(), L"DASHED"));
  EXPECT_TRUE(hasRecord(m_pOther.get(), m_pOther->getLinetypeTableId(), L"UNUSED"));
  EXPECT_TRUE(hasPlotStyle(m_pOther.get(), L"Thick"));
  KaDbLayerTablePtr pTable(m_pOther->getLayerTableId().safeOpenObject(KaDb::kForRead));
  KaDbLayerTableRecordPtr pA(pTable->getAt(KaString(L"A")).safeOpenObject(KaDb::kForRead));
  // A is locked in the source, yet the copied layer is not: the lock waits in the state until it
  // is restored.
  EXPECT_FALSE(pA->isLocked());
  EXPECT_TRUE(pTable->has(KaString(L"B")));
  // Layer and table are let go before the restore, which has to change them, and are opened anew
  // afterwards.
  pA.release();
  pTable.release();
  KaString description;
  ASSERT_EQ(m_pOtherManager->getLayerStateDescription(KaString(L"S"), description), eOk);
  EXPECT_EQ(description, KaString(L"walls"));
  // Restored, the state gives the source's settings with this drawing's own records.
  ASSERT_EQ(m_pOtherManager->restoreLayerState(KaString(L"S")), eOk);
  pTable = KaDbLayerTablePtr(m_pOther->getLayerTableId().safeOpenObject(KaDb::kForRead));
  pA = KaDbLayerTableRecordPtr(pTable->getAt(KaString(L"A")).safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(pA->colorIndex(), 1);
  EXPECT_TRUE(pA->isLocked());
  ASSERT_TRUE(pA->linetypeObjectId().isValid());
  // An id carried over from the source would still point into the other drawing. The linetype has
  // to be this drawing's own DASHED.
  EXPECT_EQ(pA->linetypeObjectId().database(), m_pOther.get());
  KaDbSymbolTableRecordPtr pLinetype(pA->linetypeObjectId().safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(pLinetype->getName(), KaString(L"DASHED"));
}

// Both drawings have an S, differing in description, mask and layers, so that each of the three
// shows which one survived. The source's wins in full; nothing is merged.
TEST_F(LayerStatesCopied, AStateOfTheSameNameIsReplaced)
{
  closeLayers();
  ASSERT_EQ(m_pManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll), eOk);
  ASSERT_EQ(m_pManager->setLayerStateDescription(KaString(L"S"), KaString(L"theirs")), eOk);
  ASSERT_EQ(m_pOtherManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsColor), eOk);
  ASSERT_EQ(m_pOtherManager->setLayerStateDescription(KaString(L"S"), KaString(L"ours")), eOk);
  m_otherRecorder.events.clear();

  ASSERT_EQ(m_pOtherManager->importLayerStateFromDb(KaString(L"S"), m_pDb.get()), eOk);
  // The old state is deleted with its usual two notices, but the one that takes its place sends no
  // created.
  EXPECT_EQ(m_otherRecorder.events, (std::vector<std::wstring>{L"toBeDeleted S", L"deleted S"}));
  KaString description;
  ASSERT_EQ(m_pOtherManager->getLayerStateDescription(KaString(L"S"), description), eOk);
  EXPECT_EQ(description, KaString(L"theirs"));
  KaUInt32 mask = 0;
  ASSERT_EQ(m_pOtherManager->getLayerStateMask(KaString(L"S"), mask), eOk);
  EXPECT_EQ(mask, KaUInt32(KaDbLayerStateManager::kLsAll));
  KaArray<KaString> layers;
  ASSERT_EQ(m_pOtherManager->getLayerStateLayers(layers, KaString(L"S"), false), eOk);
  // The receiving drawing had no A or B when it saved its own S, so this list can only come from
  // the source.
  EXPECT_EQ(namesOf(layers), (std::vector<std::wstring>{L"0", L"A", L"B"}));
}

// The source has no state S here, though the receiving drawing does. The check has to come before
// the replacement, or the failed copy would cost the receiver its own S. Linetypes and layers must
// not have been copied either.
TEST_F(LayerStatesCopied, ARefusedCopyChangesNothing)
{
  addLinetype(m_pDb.get(), L"DASHED");
  closeLayers();
  ASSERT_EQ(m_pOtherManager->saveLayerState(KaString(L"S"), KaDbLayerStateManager::kLsAll), eOk);
  m_otherRecorder.events.clear();
  EXPECT_EQ(m_pOtherManager->importLayerStateFromDb(KaString(L"S"), m_pDb.get()), eInvalidKey);
  EXPECT_EQ(m_pOtherManager->importLayerStateFromDb(KaString(L"S"), nullptr), eNoDatabase);
  EXPECT_TRUE(m_pOtherManager->hasLayerState(KaString(L"S")));
  EXPECT_TRUE(m_otherRecorder.events.empty());
  EXPECT_FALSE(hasRecord(m_pOther.get(), m_pOther->getLinetypeTableId(), L"DASHED"));
  EXPECT_FALSE(hasRecord(m_pOther.get(), m_pOther->getLayerTableId(), L"A"));
}
