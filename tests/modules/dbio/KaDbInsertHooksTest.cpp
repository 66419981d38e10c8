// What an insert hands to outside code: a dynamic block inserted as a named block gets the purge preventer in
// its extension dictionary, the true name and GUID extended data and is shown to the redefinition callback (and
// the insert fails without the purge preventer's class); an insert under a transform hands the transform to
// the destination's clone context. The two steps of an insert can be called on their own.
#include "KaDbAssocNetCloneCtx.h"
#include "KaDbBlockRedefinitionCallback.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbDynamicBlockPurgePreventer.h"
#include "KaDbEntity.h"
#include "KaDbIdMapping.h"
#include "KaDbInsertForms.h"
#include "KaDbRegAppTable.h"
#include "KaDbXrecord.h"
#include "KaDwgTestCore.h"
#include "KaGeMatrix3d.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxClass.h"
#include "KaRxEventImpl.h"
#include "KaRxEventReactor.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"

#include <regex>
#include <string>
#include <vector>

namespace
{
const wchar_t* const kTrueName = L"AcDbDynamicBlockTrueName";
const wchar_t* const kGuid = L"AcDbDynamicBlockGUID";

std::vector<KaDbObjectId> s_called;

void recordCall(KaDbBlockTableRecord* pBlock)
{
  s_called.push_back(pBlock->objectId());
}

// The drawings are made whole, which loads the entity module: the purge preventer's class is registered.
class InsertHooks : public KaDwgTestCore
{
protected:
  void SetUp() override
  {
    KaDwgTestCore::SetUp();
    s_called.clear();
    setBlockRedefinitionCallback(&recordCall);
    m_pSource = m_host.createDatabase(true);
    m_pDest = m_host.createDatabase(true);
    m_dynamic = addBlock(L"DYN", true);
    m_plain = addBlock(L"PLAIN", false);
  }
  void TearDown() override
  {
    setBlockRedefinitionCallback(nullptr);
    m_pSource.release();
    m_pDest.release();
    KaDwgTestCore::TearDown();
  }
  // A block with a circle; a dynamic one has "ACAD_ENHANCEDBLOCK" in its extension dictionary.
  KaDbObjectId addBlock(const wchar_t* name, bool dynamic)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pSource->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pBlock.get());
    addCircle(pBlock.get());
    if (dynamic)
    {
      pBlock->createExtensionDictionary();
      KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
      pDict->setAt(KaString(L"ACAD_ENHANCEDBLOCK"), KaDbDictionary::createObject().get());
    }
    return id;
  }
  static void addCircle(KaDbBlockTableRecord* pBlock)
  {
    KaRxClass* pCircle = static_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"AcDbCircle")).get());
    pBlock->appendKaDbEntity(KaDbEntity::cast(pCircle->create().get()).get());
  }
  static KaDbDictionaryPtr extensionOf(const KaDbObjectId& id)
  {
    const KaDbObjectId dict = id.safeOpenObject()->extensionDictionary();
    return dict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(dict.safeOpenObject().get());
  }
  static KaDbObjectId preventerOf(const KaDbObjectId& block)
  {
    KaDbDictionaryPtr pDict = extensionOf(block);
    return pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(KaDbDynamicBlockPurgePreventer::kKey));
  }
  // The text after the application name, empty without that application's data.
  static KaString xdataText(const KaDbObjectId& id, const wchar_t* app)
  {
    const KaResBufPtr pChain = id.safeOpenObject()->xData(app);
    if (pChain.isNull() || pChain->next().isNull())
      return KaString();
    EXPECT_EQ(pChain->restype(), 1001);
    EXPECT_EQ(pChain->getString(), KaString(app));
    EXPECT_EQ(pChain->next()->restype(), 1000);
    return pChain->next()->getString();
  }
  static bool hasRegApp(KaDbDatabase* pDb, const wchar_t* app)
  {
    KaDbRegAppTablePtr pTable = KaDbRegAppTable::cast(pDb->getRegAppTableId().safeOpenObject().get());
    return pTable->has(KaString(app));
  }
  static bool isGuid(const KaString& text)
  {
    static const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    return std::regex_match(text.toUtf8(), guid);
  }
  KaDbObjectId blockNamed(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
    return pTable->getAt(KaString(name));
  }

  KaDbDatabasePtr m_pSource;
  KaDbDatabasePtr m_pDest;
  KaDbObjectId m_dynamic, m_plain;
};

// Takes the purge preventer's class out of the class dictionary for its scope, as when no module brings it.
class WithoutPreventerClass
{
public:
  WithoutPreventerClass() : m_pClass(karxClassDictionary()->remove(KaString(KaDbDynamicBlockPurgePreventer::kClassName))) {}
  ~WithoutPreventerClass()
  {
    if (!m_pClass.isNull())
      karxClassDictionary()->putAt(KaString(KaDbDynamicBlockPurgePreventer::kClassName), m_pClass.get());
  }
  WithoutPreventerClass(const WithoutPreventerClass&) = delete;
  WithoutPreventerClass& operator=(const WithoutPreventerClass&) = delete;
  bool removed() const { return !m_pClass.isNull(); }

private:
  KaRxObjectPtr m_pClass;
};
// The insert's notifications in order, the callback's call among them.
class Notices : public KaRxEventReactor
{
public:
  void beginInsert(KaDbDatabase*, const KaString&, KaDbDatabase*) override { log.push_back("beginInsert"); }
  void beginDeepClone(KaDbDatabase*, KaDbIdMapping&) override { log.push_back("beginDeepClone"); }
  void endDeepClone(KaDbIdMapping&) override { log.push_back("endDeepClone"); }
  void abortDeepClone(KaDbIdMapping&) override { log.push_back("abortDeepClone"); }
  void endInsert(KaDbDatabase*) override { log.push_back("endInsert"); }
  void abortInsert(KaDbDatabase*) override { log.push_back("abortInsert"); }
  std::vector<std::string> log;
};

// Listens to the application's events for its scope.
class Listening
{
public:
  explicit Listening(KaRxEventReactor* pReactor) : m_pReactor(pReactor) { kaEventSource()->addReactor(m_pReactor); }
  ~Listening() { kaEventSource()->removeReactor(m_pReactor); }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

private:
  KaRxEventReactor* m_pReactor;
};

std::vector<std::string>* s_pLog = nullptr;

void logCall(KaDbBlockTableRecord*)
{
  if (s_pLog)
    s_pLog->push_back("callback");
}

// A clone context as a module registers it: its class under the name the core looks for.
KaRxClass* s_pContextClass = nullptr;

class RecordingContext : public KaDbAssocNetCloneCtx
{
public:
  KaRxClass* isA() const override { return s_pContextClass; }
  void setActionTransform(const KaGeMatrix3d& xform) override { transforms.push_back(xform); }
  std::vector<KaGeMatrix3d> transforms;
};
} // namespace

TEST_F(InsertHooks, ADynamicBlockGetsItsMarksAndIsShownToTheCallback)
{
  const KaDbObjectId id = m_pDest->insert(KaString(L"DYN"), KaString(L"VALVE"), m_pSource.get());
  ASSERT_EQ(id, blockNamed(m_pDest.get(), L"VALVE"));
  const KaDbObjectId preventer = preventerOf(id);
  ASSERT_FALSE(preventer.isNull());
  KaDbDynamicBlockPurgePreventerPtr pPreventer = KaDbDynamicBlockPurgePreventer::cast(preventer.safeOpenObject().get());
  ASSERT_FALSE(pPreventer.isNull());
  EXPECT_EQ(KaString(pPreventer->isA()->name()), KaString(L"AcDbDynamicBlockPurgePreventer"));
  EXPECT_EQ(pPreventer->blockId(), id);
  EXPECT_EQ(pPreventer->ownerId(), extensionOf(id)->objectId());
  pPreventer.release();
  // The dictionary's own entry came along too.
  EXPECT_TRUE(extensionOf(id)->has(KaString(L"ACAD_ENHANCEDBLOCK")));
  EXPECT_EQ(xdataText(id, kTrueName), KaString(L"VALVE"));
  const KaString guid = xdataText(id, kGuid);
  EXPECT_TRUE(isGuid(guid)) << guid.toUtf8();
  EXPECT_TRUE(hasRegApp(m_pDest.get(), kTrueName));
  EXPECT_TRUE(hasRegApp(m_pDest.get(), kGuid));
  EXPECT_EQ(s_called, std::vector<KaDbObjectId>{id});
  // The source block is unchanged.
  EXPECT_TRUE(preventerOf(m_dynamic).isNull());
  EXPECT_TRUE(xdataText(m_dynamic, kTrueName).isEmpty());

  // A redefinition keeps the id, gets fresh marks and is shown again.
  EXPECT_EQ(m_pDest->insert(KaString(L"DYN"), KaString(L"VALVE"), m_pSource.get()), id);
  EXPECT_EQ(s_called, (std::vector<KaDbObjectId>{id, id}));
  const KaDbObjectId again = preventerOf(id);
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(KaDbDynamicBlockPurgePreventer::cast(again.safeOpenObject().get())->blockId(), id);
  EXPECT_EQ(xdataText(id, kTrueName), KaString(L"VALVE"));
  EXPECT_TRUE(isGuid(xdataText(id, kGuid)));
  EXPECT_NE(xdataText(id, kGuid), guid);
  EXPECT_EQ(m_pDest->numActiveTransactions(), 0);
}

TEST_F(InsertHooks, OtherBlocksGetNoMarksAndNoCall)
{
  struct Case
  {
    const char* what;
    bool withCallback;
    const wchar_t* source;
  };
  const Case cases[] = {{"a plain block", true, L"PLAIN"}, {"a dynamic block, no callback set", false, L"DYN"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    s_called.clear();
    setBlockRedefinitionCallback(c.withCallback ? &recordCall : nullptr);
    EXPECT_EQ(blockRedefinitionCallback(), c.withCallback ? &recordCall : nullptr);
    const KaDbObjectId id = m_pDest->insert(KaString(c.source), KaString(c.source), m_pSource.get());
    EXPECT_TRUE(s_called.empty());
    const bool dynamic = c.source == KaString(L"DYN");
    EXPECT_EQ(preventerOf(id).isNull(), !dynamic);
    EXPECT_EQ(xdataText(id, kTrueName).isEmpty(), !dynamic);
  }
  // The whole model space of a drawing is no dynamic block either.
  s_called.clear();
  setBlockRedefinitionCallback(&recordCall);
  const KaDbObjectId whole = m_pDest->insert(KaString(L"WHOLE"), m_pSource.get());
  EXPECT_TRUE(preventerOf(whole).isNull());
  EXPECT_TRUE(s_called.empty());
}

TEST_F(InsertHooks, WithoutThePreventerClassTheInsertFailsAndChangesNothing)
{
  KaStaticRxObject<Notices> notices;
  Listening listening(&notices);
  KaString text;
  {
    WithoutPreventerClass without;
    ASSERT_TRUE(without.removed());
    try
    {
      m_pDest->insert(KaString(L"DYN"), KaString(L"VALVE"), m_pSource.get());
      ADD_FAILURE() << "the insert went through";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eExtendedError);
      text = e.description();
    }
  }
  EXPECT_NE(text.find(L"AcDbDynamicBlockPurgePreventer class was not found"), -1) << text.toUtf8();
  EXPECT_TRUE(s_called.empty());
  EXPECT_EQ(m_pDest->numActiveTransactions(), 0);
  EXPECT_TRUE(blockNamed(m_pDest.get(), L"VALVE").isNull());
  // The copying itself had ended: only the insert is aborted.
  EXPECT_EQ(notices.log, (std::vector<std::string>{"beginInsert", "beginDeepClone", "endDeepClone", "abortInsert"}));
  // The class back, the same insert goes through, the callback called before the insert ends.
  notices.log.clear();
  s_pLog = &notices.log;
  setBlockRedefinitionCallback(&logCall);
  EXPECT_FALSE(m_pDest->insert(KaString(L"DYN"), KaString(L"VALVE"), m_pSource.get()).isNull());
  EXPECT_EQ(notices.log, (std::vector<std::string>{"beginInsert", "beginDeepClone", "endDeepClone", "callback", "endInsert"}));
  s_pLog = nullptr;
}

TEST_F(InsertHooks, ThePreventerGoesThroughFilesWithItsBlock)
{
  const KaDbObjectId id = m_pDest->insert(KaString(L"DYN"), KaString(L"VALVE"), m_pSource.get());
  const KaString guid = xdataText(id, kGuid);
  for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDwg})
  {
    SCOPED_TRACE(type == KaDb::kDxf ? "DXF" : "DWG");
    KaDbDatabasePtr pRead = readBytes(writeBytes(m_pDest.get(), type, KaDb::kDHL_2018));
    const KaDbObjectId block = blockNamed(pRead.get(), L"VALVE");
    ASSERT_FALSE(block.isNull());
    const KaDbObjectId preventer = preventerOf(block);
    ASSERT_FALSE(preventer.isNull());
    KaDbDynamicBlockPurgePreventerPtr pPreventer = KaDbDynamicBlockPurgePreventer::cast(preventer.safeOpenObject().get());
    ASSERT_FALSE(pPreventer.isNull());
    EXPECT_EQ(pPreventer->blockId(), block);
    EXPECT_EQ(xdataText(block, kTrueName), KaString(L"VALVE"));
    EXPECT_EQ(xdataText(block, kGuid), guid);
    // Nothing the insert left is dropped by the read (a refused copy of the standard text style used to be).
    EXPECT_EQ(warningsText(), std::string());
  }
}

TEST_F(InsertHooks, AnInsertUnderATransformHandsItToTheCloneContext)
{
  KaStaticRxObject<RecordingContext> context;
  addCircle(KaDbBlockTableRecord::cast(m_pSource->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get()).get());
  KaDbObject* pDestObject = m_pDest.get();
  KaGeMatrix3d turn;
  turn.setToRotation(0.5, KaGeVector3d::kZAxis);
  KaGeMatrix3d shear = KaGeMatrix3d::kIdentity;
  shear(0, 1) = 0.5;
  // Not registered: no context, whatever the database holds.
  pDestObject->addReactor(&context);
  EXPECT_TRUE(KaDbAssocNetCloneCtx::fromDatabase(m_pDest.get()).isNull());
  m_pDest->insert(turn, m_pSource.get());
  EXPECT_TRUE(context.transforms.empty());

  s_pContextClass = newKaRxClass(KaString(KaDbAssocNetCloneCtx::kClassName), KaDbObjectReactor::desc());
  EXPECT_EQ(KaDbAssocNetCloneCtx::fromDatabase(m_pDest.get()).get(), &context);
  EXPECT_TRUE(KaDbAssocNetCloneCtx::fromDatabase(m_pSource.get()).isNull());
  m_pDest->insert(turn, m_pSource.get());
  ASSERT_EQ(context.transforms.size(), 1u);
  EXPECT_TRUE(context.transforms[0].isEqualTo(turn));
  // The identity, and a shear the insert replaces by it, move nothing: nothing to hand over.
  m_pDest->insert(KaGeMatrix3d::kIdentity, m_pSource.get());
  m_pDest->insert(shear, m_pSource.get());
  EXPECT_EQ(context.transforms.size(), 1u);
  pDestObject->removeReactor(&context);
  deleteKaRxClass(s_pContextClass);
  s_pContextClass = nullptr;
}

TEST_F(InsertHooks, TheStepsOfAnInsertRunOnTheirOwn)
{
  // The named-block step: a dynamic block marked and shown as by the database's form.
  const KaDbObjectId id = insert(m_pDest.get(), KaString(L"VALVE"), m_dynamic, true);
  EXPECT_EQ(id, blockNamed(m_pDest.get(), L"VALVE"));
  EXPECT_FALSE(preventerOf(id).isNull());
  EXPECT_EQ(s_called, std::vector<KaDbObjectId>{id});
  // The copying step: the source block's circle into model space, moved; the mapping pairs the blocks.
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(m_pDest->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::cast(m_plain.safeOpenObject().get());
  KaGeMatrix3d move;
  move.setToTranslation(KaGeVector3d(5.0, 0.0, 0.0));
  KaSmartPtr<KaDbIdMapping> pMapping = insert(pSpace, pPlain, false, move, false);
  ASSERT_FALSE(pMapping.isNull());
  KaDbIdPair pair(m_plain, KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(pair));
  EXPECT_EQ(pair.value(), m_pDest->getModelSpaceId());
  KaDbObjectIteratorPtr pIter = pSpace->newIterator();
  ASSERT_FALSE(pIter->done());
  EXPECT_EQ(pIter->objectId().safeOpenObject()->isA()->name(), KaString(L"AcDbCircle"));
  pSpace.release();
  EXPECT_EQ(kaResultOf([&] { insert(nullptr, KaString(L"X"), m_dynamic, true); }), eNoDatabase);
  EXPECT_EQ(kaResultOf([&] { insert(KaDbBlockTableRecordPtr(), pPlain, true, move, false); }), eNoDatabase);
}
