/*
 * Checks how an xrecord packs a chain of result buffers into bytes, gives it back, and carries it
 * through DWG and DXF filers, and how objects keep xrecords in their extension dictionary. The
 * packing tests set a chain and compare the raw bytes that block() cuts from the end of a DWG
 * stream. The filer tests write one record and read the result into a second one, rewinding the
 * DWG filer or copying the DXF groups in between. The rest create, release, repair and reopen
 * extension dictionaries and store binary data through them.
 */
#include "KaCoreFixture.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbAuditInfo.h"
#include "KaDbObjectImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;

class Xrecord : public KaDatabaseTest
{
public:
  // The record comes back open and already in the database, so it has an object id that other
  // items can point to.
  KaDbXrecordPtr addRecord()
  {
    KaDbXrecordPtr p = KaDbXrecord::createObject();
    m_pDb->addKaDbObject(p);
    return p;
  }
  // The block as the DWG binary form carries it: count, bytes, then the merge style.
  static Bytes block(KaDbXrecord* pRec, std::size_t n)
  {
    // Works back from the end of the stream, so the fields written ahead of the block need not be
    // known. For n = 4 the count starts 10 bytes before the end, the data 6 bytes before it, and
    // the last 2 bytes are the merge style. The stream must hold at least n + 6 bytes.
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2010);
    pRec->dwgOutFields(&filer);
    const Bytes& all = filer.bytes();
    const std::size_t at = all.size() - 2 - n - 4;
    KaInt32 count = 0;
    std::memcpy(&count, all.data() + at, 4);
    // A wrong n from the caller shows up here, as the count is then read from the wrong place or
    // differs.
    EXPECT_EQ(static_cast<KaInt32>(n), count);
    return Bytes(all.begin() + at + 4, all.end() - 2);
  }

};

TEST_F(Xrecord, ShortAndPointerItemsPackLittleEndian)
{
  KaDbXrecordPtr pOther = addRecord();
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(70, static_cast<KaInt16>(5));
  pChain->setNext(KaResBuf::newRb(330, pOther->objectId()).get());
  EXPECT_EQ(eOk, pRec->setFromRbChain(pChain.get()));

  const KaUInt64 h = pOther->objectId().getHandle();
  // Each item is a two-byte code and its value, low byte first: 70 with 5, then 330, which is
  // 0x014A. The pointer's handle follows in eight bytes, making 14 in all.
  Bytes want = {70, 0, 5, 0, 0x4A, 0x01};
  for (int i = 0; i < 8; ++i)
    want.push_back(static_cast<KaUInt8>(h >> (8 * i)));
  EXPECT_EQ(want, block(pRec.get(), want.size()));

  KaResBufPtr pBack = pRec->rbChain();
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(70, pBack->restype());
  EXPECT_EQ(5, pBack->getInt16());
  ASSERT_FALSE(pBack->next().isNull());
  EXPECT_EQ(330, pBack->next()->restype());
  EXPECT_EQ(h, static_cast<KaUInt64>(pBack->next()->getHandle()));
}

TEST_F(Xrecord, CharacterAboveBmpBecomesSurrogatePair)
{
  KaDbXrecordPtr pRec = addRecord();
  const KaString text(std::wstring(L"A") + static_cast<wchar_t>(0x1F600));
  KaResBufPtr pChain = KaResBuf::newRb(1, text);
  EXPECT_EQ(eOk, pRec->setFromRbChain(pChain.get()));
  // The count is 3 UTF-16 units, not 2 characters. 0x1F600 less 0x10000 is 0xF600; its upper ten
  // bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  EXPECT_EQ((Bytes{1, 0, 3, 0, 0x41, 0, 0x3D, 0xD8, 0x00, 0xDE}), block(pRec.get(), 10));
  EXPECT_EQ(text, pRec->rbChain()->getString());
}

TEST_F(Xrecord, TooLongValuesAreRefusedNotWrapped)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pKeep = KaResBuf::newRb(70, static_cast<KaInt16>(1));
  pRec->setFromRbChain(pKeep.get());
  // One more than 16 bits can count; a wrapped length would be 0.
  KaResBufPtr pLong = KaResBuf::newRb(1, KaString(std::wstring(65536, L'x')));
  EXPECT_THROW(pRec->setFromRbChain(pLong.get()), KaError);
  KaBinaryData chunk;
  // One more than a single byte can count.
  chunk.resize(256);
  KaResBufPtr pChunk = KaResBuf::newRb(310);
  pChunk->setBinaryChunk(chunk);
  EXPECT_THROW(pRec->appendRbChain(pChunk.get()), KaError);
  // Neither refused call touched the record: the replacement did not clear it and the append left
  // nothing half written.
  EXPECT_EQ((Bytes{70, 0, 1, 0}), block(pRec.get(), 4));
}

TEST_F(Xrecord, Code5000IsSkippedAndCodeZeroReported)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(5000);
  pChain->setNext(KaResBuf::newRb(0, L"X").get());
  EXPECT_EQ(eInvalidGroupCode, pRec->setFromRbChain(pChain.get()));
  // The 5000 item leaves no bytes at all. The item with code 0 is reported as an error but still
  // stored: code 0, length 1, then "X".
  EXPECT_EQ((Bytes{0, 0, 1, 0, 0x58, 0}), block(pRec.get(), 6));
}

TEST_F(Xrecord, IteratorWalksItems)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(40, 2.5);
  pChain->setNext(KaResBuf::newRb(290, true).get());
  pRec->setFromRbChain(pChain.get());
  KaDbXrecordIteratorPtr it = pRec->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(40, it->curRestype());
  EXPECT_DOUBLE_EQ(2.5, it->getCurResbuf()->getDouble());
  // next() tells whether there is an item after the step, so it returns false on stepping past the
  // last one, and done() is true from then on.
  EXPECT_TRUE(it->next());
  EXPECT_EQ(290, it->curRestype());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
}

TEST_F(Xrecord, DwgRoundTripKeepsChainAndMergeStyle)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(1, L"text");
  pRec->setFromRbChain(pChain.get());
  // Differs from kDrcIgnore, the style a newly created record has, so a style lost on the way
  // would show.
  pRec->setMergeStyle(KaDb::kDrcMangleName);
  KaMemoryDwgFiler filer;
  filer.setVersion(KaDb::kDHL_2010);
  pRec->dwgOutFields(&filer);
  filer.rewind();
  KaDbXrecordPtr pCopy = addRecord();
  pCopy->dwgInFields(&filer);
  EXPECT_EQ(KaString(L"text"), pCopy->rbChain()->getString());
  EXPECT_EQ(KaDb::kDrcMangleName, pCopy->mergeStyle());
}

TEST_F(Xrecord, ByteCountBeyondTheStreamIsRefused)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(70, static_cast<KaInt16>(7));
  pRec->setFromRbChain(pChain.get());
  KaMemoryDwgFiler out;
  out.setVersion(KaDb::kDHL_2010);
  pRec->dwgOutFields(&out);
  Bytes bytes = out.bytes();
  const KaInt32 huge = 0x7FFFFFF0;
  // One short item takes 4 bytes of data, so the count lies before those 4 and the 2 of the merge
  // style.
  std::memcpy(bytes.data() + bytes.size() - 2 - 4 - 4, &huge, 4);
  KaMemoryDwgFiler in;
  in.setVersion(KaDb::kDHL_2010);
  // The changed bytes go into a fresh filer as if written there, then rewind() lets them be read
  // from the start.
  in.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  in.rewind();
  KaDbXrecordPtr pCopy = addRecord();
  EXPECT_THROW(pCopy->dwgInFields(&in), KaError);
}

TEST_F(Xrecord, LongDxfStringIsWrittenInPieces)
{
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(1, KaString(std::wstring(3000, L'a')));
  pRec->setFromRbChain(pChain.get());
  KaMemoryDxfFiler filer;
  filer.setFilerType(KaDb::kFileFiler);
  filer.setDatabase(m_pDb.get());
  pRec->dxfOutFields(&filer);
  std::vector<std::size_t> pieces;
  for (const auto& g : filer.groups)
    if (g.code == 1)
      pieces.push_back(static_cast<std::size_t>(g.text.getLength()));
  // 3000 characters are 11 pieces of 255, which make 2805, and a last one of 195.
  std::vector<std::size_t> want(11, 255);
  want.push_back(195);
  EXPECT_EQ(want, pieces);
}

TEST_F(Xrecord, DxfReadKeepsGroupsTheCommonHeadWouldTake)
{
  // Codes 102 and 330 inside the data belong to the record, not to the object's head.
  KaDbXrecordPtr pRec = addRecord();
  KaResBufPtr pChain = KaResBuf::newRb(102, L"{APP");
  KaResBuf* pLast = pChain.get();
  // Appends at the tail. pLast is a plain pointer, so the node has to be kept alive by the link
  // from the one before it once p is gone.
  auto add = [&](KaResBufPtr p) {
    pLast->setNext(p.get());
    pLast = p.get();
  };
  add(KaResBuf::newRb(330, pRec->objectId()));
  add(KaResBuf::newRb(102, L"}"));
  add(KaResBuf::newRb(40, 2.5));
  pRec->setFromRbChain(pChain.get());
  pRec->setMergeStyle(KaDb::kDrcMangleName);

  struct Case
  {
    // The record has kDrcMangleName in both cases, but through the R14 form it reads back as
    // kDrcIgnore; the data items come through either way.
    KaDb::DwgVersion version;
    KaDb::DuplicateRecordCloning style;
  } cases[] = {{KaDb::kDHL_2010, KaDb::kDrcMangleName}, {KaDb::kDHL_R14, KaDb::kDrcIgnore}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler out;
    out.setVersion(c.version);
    out.setDatabase(m_pDb.get());
    pRec->dxfOutFields(&out);
    KaMemoryDxfFiler in;
    in.setVersion(c.version);
    in.setDatabase(m_pDb.get());
    in.groups = out.groups;
    KaDbXrecordPtr pCopy = addRecord();
    ASSERT_EQ(pCopy->dxfInFields(&in), eOk);
    EXPECT_EQ(pCopy->mergeStyle(), c.style) << c.version;
    std::vector<int> codes;
    for (KaResBufPtr p = pCopy->rbChain(); !p.isNull(); p = p->next())
      codes.push_back(p->restype());
    EXPECT_EQ(codes, (std::vector<int>{102, 330, 102, 40})) << c.version;
    // The second item is the 330, whose reference is resolved against the drawing.
    EXPECT_EQ(pCopy->rbChain()->next()->getObjectId(m_pDb.get()), pRec->objectId());
  }

  // Without the subclass marker nothing is taken as data.
  KaMemoryDxfFiler bare;
  // A single group with code 40, which would be valid data after the marker. The read still
  // succeeds and the record stays empty.
  bare.groups.push_back({});
  bare.groups.back().code = 40;
  KaDbXrecordPtr pEmpty = addRecord();
  ASSERT_EQ(pEmpty->dxfInFields(&bare), eOk);
  EXPECT_TRUE(pEmpty->rbChain().isNull());
}

TEST_F(Xrecord, ExtensionDictionaryIsCreatedOnceAndRevived)
{
  // With undo on, the erased dictionary stays revivable.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  KaSmartPtr<KaTestObject> pObj = newObject();
  // An object outside a database cannot be given a dictionary, while releasing one it does not
  // have counts as done.
  EXPECT_THROW(pObj->createExtensionDictionary(), KaError);
  EXPECT_TRUE(pObj->releaseExtensionDictionary());
  m_pDb->addKaDbObject(pObj);
  pObj->createExtensionDictionary();
  const KaDbObjectId first = pObj->extensionDictionary();
  ASSERT_FALSE(first.isNull());
  // A second call keeps the dictionary that is there.
  pObj->createExtensionDictionary();
  EXPECT_EQ(first, pObj->extensionDictionary());
  EXPECT_TRUE(pObj->releaseExtensionDictionary());
  EXPECT_TRUE(pObj->extensionDictionary().isNull());
  // After the release the same id comes back: the erased dictionary is revived, not replaced by a
  // new one.
  pObj->createExtensionDictionary();
  EXPECT_EQ(first, pObj->extensionDictionary());
}

// A dictionary that names another owner is given back to the object, the finding counted once.
TEST_F(Xrecord, SafeExtensionDictionaryTakesItsOwnerBack)
{
  KaSmartPtr<KaTestObject> pObj = newObject();
  m_pDb->addKaDbObject(pObj);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObj.get());
  KaDbAuditInfo audit;
  EXPECT_TRUE(pImpl->safeXDictionary(&audit).isNull()); // none recorded
  pObj->createExtensionDictionary();
  const KaDbObjectId dictId = pObj->extensionDictionary();
  const KaDbObjectId stranger = m_pDb->addKaDbObject(newObject());
  // The owner is put right with and without an audit, but only the first round has one to count
  // in, hence one error and one fix below.
  for (KaDbAuditInfo* pAudit : {&audit, static_cast<KaDbAuditInfo*>(nullptr)})
  {
    dictId.safeOpenObject(KaDb::kForWrite)->setOwnerId(stranger);
    KaDbDictionaryPtr pDict = pImpl->safeXDictionary(pAudit);
    ASSERT_FALSE(pDict.isNull());
    EXPECT_EQ(pDict->objectId(), dictId);
    EXPECT_EQ(pDict->ownerId(), pObj->objectId());
  }
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 1);
  EXPECT_FALSE(pImpl->safeXDictionary(&audit).isNull());
  EXPECT_EQ(audit.numErrors(), 1); // its own: nothing to report
}

TEST_F(Xrecord, ReleaseKeepsDictionaryWithEntries)
{
  KaSmartPtr<KaTestObject> pObj = newObject();
  m_pDb->addKaDbObject(pObj);
  KaDbXrecordPtr pRec = pObj->createXrecord(L"K");
  // The entry "K" stays in the dictionary, so the release is refused and the object keeps its
  // link.
  pRec.release();
  EXPECT_FALSE(pObj->releaseExtensionDictionary());
  EXPECT_FALSE(pObj->extensionDictionary().isNull());
}

TEST_F(Xrecord, CreateXrecordSetsStyleOnlyOnExistingRecord)
{
  KaSmartPtr<KaTestObject> pObj = newObject();
  m_pDb->addKaDbObject(pObj);
  KaDbXrecordPtr pNew = pObj->createXrecord(L"K", KaDb::kDrcXrefMangleName);
  // The style passed in is not applied to a record the call has just created; the second call
  // finds the record and sets it.
  EXPECT_EQ(KaDb::kDrcIgnore, pNew->mergeStyle());
  const KaDbObjectId id = pNew->objectId();
  pNew.release();
  KaDbXrecordPtr pAgain = pObj->createXrecord(L"K", KaDb::kDrcXrefMangleName);
  EXPECT_EQ(id, pAgain->objectId());
  EXPECT_EQ(KaDb::kDrcXrefMangleName, pAgain->mergeStyle());
}

TEST_F(Xrecord, OpenCreatesNestedPath)
{
  KaSmartPtr<KaTestObject> pObj = newObject();
  m_pDb->addKaDbObject(pObj);
  EXPECT_TRUE(KaDbXrecord::open(pObj.get(), std::vector<KaString>{L"A", L"B"}).isNull());
  // Without the last argument a missing path gives null; with 1 the steps of the path are created.
  KaDbXrecordPtr pRec = KaDbXrecord::open(pObj.get(), std::vector<KaString>{L"A", L"B"}, 1);
  ASSERT_FALSE(pRec.isNull());
  const KaDbObjectId id = pRec->objectId();
  pRec.release();
  // The same id shows that the path was found again and not built a second time.
  EXPECT_EQ(id, KaDbXrecord::open(pObj.get(), std::vector<KaString>{L"A", L"B"})->objectId());
}
} // namespace

// Binary data of an object lives in 127-byte chunks of an xrecord of its extension dictionary.
TEST_F(Xrecord, BinaryDataOfAnObjectInChunks)
{
  KaDbXrecordPtr pOwner = addRecord();
  KaBinaryData out;
  EXPECT_EQ(pOwner->getBinaryData(L"K", out), eOk); // no dictionary yet: nothing, no error
  EXPECT_EQ(out.size(), 0u);
  EXPECT_EQ(pOwner->setBinaryData(KaString(), out), eInvalidInput);
  // An object that is in no database has nowhere to put the dictionary.
  EXPECT_EQ(KaDbXrecord::createObject()->setBinaryData(L"K", out), eNoDatabase);

  // No data, a part of a chunk, exactly one chunk, exactly two, and two with a rest: 300 is 127 +
  // 127 + 46. Each round stores under the same key, so chunks left from the round before would
  // show.
  for (const KaUInt32 n : {0u, 1u, 127u, 254u, 300u})
  {
    SCOPED_TRACE(n);
    KaBinaryData data;
    // The values step by 7 and wrap at 256, so bytes that are lost or swapped change the
    // comparison.
    for (KaUInt32 i = 0; i < n; ++i)
      data.append(static_cast<KaUInt8>(i * 7));
    ASSERT_EQ(pOwner->setBinaryData(L"K", data), eOk);
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner->extensionDictionary().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pDict.isNull());
    KaDbXrecordPtr pRec = KaDbXrecord::cast(pDict->getAt(L"K", KaDb::kForRead).get());
    ASSERT_FALSE(pRec.isNull());
    std::vector<KaUInt32> chunks;
    KaResBufPtr pChain = pRec->rbChain();
    // The plain pointer is enough because pChain holds the head and each node holds the next.
    for (const KaResBuf* p = pChain.get(); p; p = p->next().get())
    {
      EXPECT_EQ(p->restype(), 310);
      chunks.push_back(static_cast<KaUInt32>(p->getBinaryChunk().size()));
    }
    // Exact multiples of 127 leave no empty chunk at the end, and no data gives an xrecord without
    // items.
    const std::vector<KaUInt32> expected = n == 0 ? std::vector<KaUInt32>{}
                                           : n == 300 ? std::vector<KaUInt32>{127, 127, 46}
                                           : n == 254 ? std::vector<KaUInt32>{127, 127}
                                                      : std::vector<KaUInt32>{n};
    EXPECT_EQ(chunks, expected);
    // Stored under "K" and read under "k": the key is found whatever its case.
    ASSERT_EQ(pOwner->getBinaryData(L"k", out), eOk);
    EXPECT_EQ(Bytes(out.begin(), out.end()), Bytes(data.begin(), data.end()));
  }
  // An entry that is not an xrecord is the wrong kind; a chain with other items is not binary data.
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner->extensionDictionary().openObject(KaDb::kForWrite).get());
  pDict->setAt(L"D", KaDbDictionary::createObject());
  EXPECT_EQ(pOwner->getBinaryData(L"D", out), eNotThatKindOfClass);
  KaDbXrecordPtr pText = KaDbXrecord::createObject();
  pDict->setAt(L"T", pText);
  pText->setFromRbChain(KaResBuf::newRb(1, KaString(L"x")).get());
  EXPECT_EQ(pOwner->getBinaryData(L"T", out), eInvalidResBuf);
  // out held the 300 bytes of the last round before these refused reads, so a failure does not
  // leave old data behind.
  EXPECT_EQ(out.size(), 0u);
}
