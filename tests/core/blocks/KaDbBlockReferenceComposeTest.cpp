// The load conversion of a block reference reaches its attributes and SEQEND before the reference's own
// annotation steps, and that of a block its entities: an entity of a custom class takes back the transform
// its proxy left with it.

#include "../tables/KaTablesFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbProxyEntityData.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"

namespace
{
// An attribute of a class no file type is fixed for; it keeps the transforms it is given.
class KaTestAttrib : public KaDbEntity
{
public:
  // Filled in by the fixture's SetUp and deleted in its TearDown, so objects of this class may
  // only be made and used between the two.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  // Attaching hands the new object's first reference to the smart pointer without adding another,
  // so the object goes when the last pointer does.
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaTestAttrib), kKaRxObjAttach); }
  // Notes the matrix instead of moving anything, which lets a test check both how often and by
  // what the entity was moved. The assertion also requires the caller to have it open for write.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override
  {
    assertWriteEnabled();
    moves.push_back(xform);
    return eOk;
  }
  std::vector<KaGeMatrix3d> moves;
};

// The same in a block: a class a block takes.
class KaTestCustom : public KaTestAttrib
{
public:
  // Hides the base class's pointer. Without its own, registering this class would overwrite the
  // descriptor of KaTestAttrib.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaTestCustom), kKaRxObjAttach); }
};

class KaTestProxyData : public KaDbProxyEntityData
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaTestProxyData), kKaRxObjAttach); }
  // A fixed translation by (1, 2, 3), which the tests expect to find again in the entity's moves.
  KaGeMatrix3d transformation() const override
  {
    return KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0));
  }
};

class BlockReferenceCompose : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaTestAttrib::g_pDesc = newKaRxClass(L"KaTestAttrib", KaDbEntity::desc(), &KaTestAttrib::pseudoConstructor, 0, 0, 0,
                                         L"ATTRIB", L"Tests");
    // The registered parent is KaDbEntity although the C++ base is KaTestAttrib. The tests
    // therefore reach moves through static_cast and not through a runtime class cast.
    KaTestCustom::g_pDesc = newKaRxClass(L"KaTestCustom", KaDbEntity::desc(), &KaTestCustom::pseudoConstructor, 0, 0, 0,
                                         L"KATESTCUSTOM", L"Tests");
    // Registered under the name AcDbProxyEntityData, not under its C++ name as the other two are.
    KaTestProxyData::g_pDesc = newKaRxClass(L"AcDbProxyEntityData", KaDbObject::desc(),
                                            &KaTestProxyData::pseudoConstructor, 0, 0, 0, L"ACDBPROXYENTITYDATA", L"Tests");
  }
  void TearDown() override
  {
    // The base teardown comes first: isA() returns these descriptors, so an object that outlived
    // them would be left with a dangling pointer. They are then deleted in the reverse order of
    // their registration.
    KaTablesTest::TearDown();
    deleteKaRxClass(KaTestProxyData::g_pDesc);
    deleteKaRxClass(KaTestCustom::g_pDesc);
    deleteKaRxClass(KaTestAttrib::g_pDesc);
  }

  // A reference of the drawing with one attribute whose extension dictionary holds pData as the proxy's data.
  KaDbObjectId referenceWithData(KaDbObject* pData, KaDbObjectId& attribute, KaDbObjectId& data)
  {
    // The reference joins the drawing before it takes the attribute, and the attribute is in
    // before its extension dictionary is made, since that dictionary is itself an object of the
    // drawing.
    KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
    const KaDbObjectId ref = m_pDb->addKaDbObject(pRef.get());
    KaDbEntityPtr pAttrib(KaTestAttrib::g_pDesc->create());
    attribute = pRef->appendAttribute(pAttrib.get());
    pAttrib->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pAttrib->extensionDictionary().openObject(KaDb::kForWrite).get());
    data = pXDict->setAt(KaString(L"ACAD_PROXY_DATA"), pData);
    // The local pointers close the reference, the attribute and the dictionary on return. pData
    // stays open in the caller, who must release it before calling compose.
    return ref;
  }
  // A named block of the drawing holding one entity whose extension dictionary holds pData as the proxy's data.
  KaDbObjectId blockWithData(KaDbObject* pData, KaDbObjectId& entity, KaDbObjectId& data)
  {
    // Gives the same arrangement as referenceWithData, with a block in place of the reference: the
    // block goes into the table before it takes the entity, and the entity is in before its
    // extension dictionary is made.
    KaDbBlockTablePtr pTable = addSpaceBlocks();
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(L"B");
    const KaDbObjectId block = pTable->add(pBlock.get());
    KaDbEntityPtr pEntity(KaTestCustom::g_pDesc->create());
    entity = pBlock->appendKaDbEntity(pEntity.get());
    pEntity->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pEntity->extensionDictionary().openObject(KaDb::kForWrite).get());
    data = pXDict->setAt(KaString(L"ACAD_PROXY_DATA"), pData);
    return block;
  }
  // As after a read: objects made outside a load count as converted already.
  static void compose(const KaDbObjectId& ref, std::initializer_list<KaDbObjectId> read)
  {
    // Clearing the flag makes an object look freshly read. Anything not listed keeps the flag and
    // counts as converted, which is how a test chooses what the conversion may touch.
    for (const KaDbObjectId& id : read)
      static_cast<KaDbStub*>(id)->setFlags(kStubComposedForLoad, false);
    ref.safeOpenObject(KaDb::kForWrite)->composeForLoad(KaDb::kDwg, KaDb::kDHL_2000, nullptr);
  }
};
} // namespace

TEST_F(BlockReferenceCompose, AnAttributeOfACustomClassTakesTheTransformItsProxyLeft)
{
  KaDbObjectId attribute, data;
  // detach() gives up the reference and the attach flag takes it over, so the count stays at one
  // and the later release() really lets go.
  KaSmartPtr<KaTestProxyData> pData(static_cast<KaTestProxyData*>(KaTestProxyData::g_pDesc->create().detach()), kKaRxObjAttach);
  const KaDbObjectId ref = referenceWithData(pData.get(), attribute, data);
  pData.release();
  compose(ref, {ref, attribute});
  KaSmartPtr<KaTestAttrib> pAttrib(static_cast<KaTestAttrib*>(attribute.safeOpenObject(KaDb::kForRead).detach()), kKaRxObjAttach);
  // Exactly one move: a second would shift the attribute twice. The assertion also guards the
  // index on the next line.
  ASSERT_EQ(pAttrib->moves.size(), 1u);
  EXPECT_TRUE(pAttrib->moves[0] == KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0)));
  EXPECT_TRUE(data.isErased());
  // The dictionary held nothing else: let go with the data.
  EXPECT_TRUE(pAttrib->extensionDictionary().isNull() || pAttrib->extensionDictionary().isErased());
}

TEST_F(BlockReferenceCompose, DataOfAnotherClassMovesNothing)
{
  KaDbObjectId attribute, data;
  // An Xrecord filed under the same key shows that the class of the data decides, not the key it
  // is found under.
  KaDbXrecordPtr pOther = KaDbXrecord::createObject();
  const KaDbObjectId ref = referenceWithData(pOther.get(), attribute, data);
  pOther.release();
  compose(ref, {ref, attribute});
  KaSmartPtr<KaTestAttrib> pAttrib(static_cast<KaTestAttrib*>(attribute.safeOpenObject(KaDb::kForRead).detach()), kKaRxObjAttach);
  EXPECT_TRUE(pAttrib->moves.empty());
  // Data that was not used is kept, and so is the dictionary that holds it.
  EXPECT_FALSE(data.isErased());
  EXPECT_FALSE(pAttrib->extensionDictionary().isNull());
}

TEST_F(BlockReferenceCompose, AnEntityOfACustomClassInABlockTakesTheTransformItsProxyLeft)
{
  KaDbObjectId entity, data;
  KaSmartPtr<KaTestProxyData> pData(static_cast<KaTestProxyData*>(KaTestProxyData::g_pDesc->create().detach()), kKaRxObjAttach);
  const KaDbObjectId block = blockWithData(pData.get(), entity, data);
  pData.release();
  compose(block, {block, entity});
  KaSmartPtr<KaTestAttrib> pEntity(static_cast<KaTestAttrib*>(entity.safeOpenObject(KaDb::kForRead).detach()), kKaRxObjAttach);
  ASSERT_EQ(pEntity->moves.size(), 1u);
  EXPECT_TRUE(pEntity->moves[0] == KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0)));
  EXPECT_TRUE(data.isErased());
  EXPECT_TRUE(pEntity->extensionDictionary().isNull() || pEntity->extensionDictionary().isErased());
}

TEST_F(BlockReferenceCompose, AnEntityOfABlockConvertedBeforeIsNotMovedAgain)
{
  KaDbObjectId entity, data;
  KaSmartPtr<KaTestProxyData> pData(static_cast<KaTestProxyData*>(KaTestProxyData::g_pDesc->create().detach()), kKaRxObjAttach);
  const KaDbObjectId block = blockWithData(pData.get(), entity, data);
  pData.release();
  // Only the block is listed, so the entity still carries its converted flag. Its proxy data is
  // left in place and no transform is applied, although the data is of the right class.
  compose(block, {block});
  KaSmartPtr<KaTestAttrib> pEntity(static_cast<KaTestAttrib*>(entity.safeOpenObject(KaDb::kForRead).detach()), kKaRxObjAttach);
  EXPECT_TRUE(pEntity->moves.empty());
  EXPECT_FALSE(data.isErased());
}

TEST_F(BlockReferenceCompose, ABlockLetsGoOfAnEmptyExtensionDictionaryOnly)
{
  KaDbObjectId entity, data;
  KaDbXrecordPtr pOther = KaDbXrecord::createObject();
  const KaDbObjectId block = blockWithData(pOther.get(), entity, data);
  pOther.release();
  KaDbObjectId emptyDict, fullDict;
  {
    // The block is closed again at the end of this scope, before compose opens it for write.
    KaDbObjectPtr pBlock = block.safeOpenObject(KaDb::kForWrite);
    pBlock->createExtensionDictionary();
    emptyDict = pBlock->extensionDictionary();
  }
  compose(block, {block, entity});
  EXPECT_TRUE(emptyDict.isErased());
  {
    KaDbObjectPtr pBlock = block.safeOpenObject(KaDb::kForWrite);
    // The first dictionary was erased by the conversion, so the block needs a new one, this time
    // with an entry in it.
    pBlock->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pBlock->extensionDictionary().openObject(KaDb::kForWrite).get());
    fullDict = pBlock->extensionDictionary();
    KaDbXrecordPtr pKept = KaDbXrecord::createObject();
    pXDict->setAt(KaString(L"KEPT"), pKept.get());
  }
  // The entity is left out because the first pass has converted it; only the block goes through
  // again.
  compose(block, {block});
  EXPECT_FALSE(fullDict.isErased());
  // Data of another class: the custom entity is converted, not moved.
  KaSmartPtr<KaTestAttrib> pEntity(static_cast<KaTestAttrib*>(entity.safeOpenObject(KaDb::kForRead).detach()), kKaRxObjAttach);
  EXPECT_TRUE(pEntity->moves.empty());
  EXPECT_FALSE(data.isErased());
}
