// The ids a DWG file filer reads: the handle each code names, the stub it gives (known before the read,
// found or made in the drawing), and the reference each one hands the load's controller, in order.
#include "KaDbFilerController.h"
#include "KaDbStub.h"
#include "KaDwgFileFiler.h"
#include "KaDwgTestCore.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// Writes a run of handle references as bits with a KaDwgStream, reads them back through a
// KaDwgFileFiler and checks the id, the stub's flags and what reaches the controller. The rows of
// the main test share one drawing, stub table, controller and bit stream, so a read starts where
// the last one ended and sees the flags earlier rows left. The controller's queue is compared only
// after the reads. A second test expects a handle above the limit to throw.
class IdController : public KaDbFilerController
{
public:
  // Reading an id must not load the object it names: a load by handle would throw here and fail
  // the test. The using line keeps base overloads visible that this override would hide.
  KaSmartPtr<KaDbObject> loadObject(KaUInt64) override { throw KaError(eNotImplementedYet); }
  using KaDbFilerController::loadObject;
};

enum class Read
{
  SoftOwnership,
  HardOwnership,
  SoftPointer,
  HardPointer,
  AnyKind,
};

KaDbObjectId readOne(KaDwgFileFiler& filer, Read read)
{
  switch (read)
  {
  case Read::SoftOwnership:
    return filer.rdSoftOwnershipId();
  case Read::HardOwnership:
    return filer.rdHardOwnershipId();
  case Read::SoftPointer:
    return filer.rdSoftPointerId();
  case Read::HardPointer:
    return filer.rdHardPointerId();
  // AnyKind lands here: the caller names no kind, so the code in the stream decides it.
  default:
    return filer.rdObjectId();
  }
}
} // namespace

class DwgFileFilerIds : public KaDwgTestCore
{
};

TEST_F(DwgFileFilerIds, EachCodeNamesItsHandleAndEachReferenceReachesTheController)
{
  // The table holds both neighbours, 0x10 and 0x12, so codes 6 and 8 reach known stubs, while code
  // 0xA with 2 gives 0x13, past the table.
  constexpr KaUInt64 kOwn = 0x11;
  struct Case
  {
    const char* what;
    KaUInt8 code;
    KaUInt64 value;
    Read read;
    KaUInt64 handle; // 0: the null id
    bool queued;     // an ownership reference not yet met: queued for the owner search
    // The two flags expected after the read. They stay on the stub: the last row finds 0x12
    // already hard referenced by the code 6 row and adds the ownership mark.
    KaUInt32 mark;
  };
  // The order matters: the second row queues 0x11 and marks its stub, so the third, with the same
  // code and value, queues nothing.
  const Case cases[] = {
      {"a stub known before the read", 5, 0x10, Read::HardPointer, 0x10, false, kStubHardReferenced},
      {"a known handle without its stub in the table", 3, 0x11, Read::HardOwnership, 0x11, true, kStubOwnershipChecked},
      {"an ownership met before is not queued again", 3, 0x11, Read::HardOwnership, 0x11, false, kStubOwnershipChecked},
      {"a handle past the table, made in the drawing", 4, 0x13, Read::SoftPointer, 0x13, false, 0},
      {"handle 0: the null id, no reference", 2, 0, Read::SoftOwnership, 0, false, 0},
      {"the handle after the object's own", 6, 0, Read::HardPointer, kOwn + 1, false, kStubHardReferenced},
      {"the handle before the object's own", 8, 0, Read::HardPointer, kOwn - 1, false, kStubHardReferenced},
      {"the object's own plus the value", 0xA, 2, Read::SoftOwnership, kOwn + 2, true, kStubOwnershipChecked},
      {"the object's own less the value", 0xC, 1, Read::HardPointer, kOwn - 1, false, kStubHardReferenced},
      {"any kind, by its code", 3, 0x12, Read::AnyKind, 0x12, true, kStubHardReferenced | kStubOwnershipChecked},
  };

  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<IdController> pController = KaRxObjectImpl<IdController>::createObject();
  pController->setDatabase(pDb.get());
  // Handles 0x10 to 0x12 are in the drawing before the read; the table knows 0x10 and 0x12 only.
  std::vector<KaDbStub*> stubs(0x13, nullptr);
  // The table is indexed by handle, so its size of 0x13 makes 0x12 the last handle it can answer
  // for.
  for (KaUInt64 h : {0x10, 0x11, 0x12})
  {
    KaDbStub* pStub = pDb->getKaDbObjectId(KaDbHandle(h), true);
    ASSERT_NE(pStub, nullptr);
    if (h != 0x11)
      stubs[h] = pStub;
  }

  KaBinaryData bytes;
  KaStaticRxObject<KaDwgStream> writer;
  writer.openW(&bytes);
  for (const Case& c : cases)
    writer.wrHandleParts(c.code, KaDbHandle(c.value));
  const KaUInt64 nBits = writer.tell();
  writer.close();

  KaStaticRxObject<KaDwgFileFiler> filer;
  filer.openR(bytes.getPtr(), nBits);
  filer.setDatabase(pDb.get());
  filer.setController(pController.get());
  filer.setStubs(stubs.data(), stubs.size());
  filer.setOwnHandle(kOwn);
  std::vector<KaDbTypedId> expected;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const KaDbObjectId id = readOne(filer, c.read);
    if (c.handle == 0)
    {
      EXPECT_TRUE(id.isNull());
      continue;
    }
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(static_cast<KaUInt64>(id.getHandle()), c.handle);
    // Whether taken from the table or made by the read, the stub must be the drawing's own, not a
    // second one for the same handle.
    EXPECT_EQ(id, pDb->getKaDbObjectId(KaDbHandle(c.handle)));
    EXPECT_EQ(id->flags() & (kStubHardReferenced | kStubOwnershipChecked), c.mark);
    if (c.queued)
      expected.push_back({id, c.read == Read::SoftOwnership ? KaDb::kSoftOwnershipRef : KaDb::kHardOwnershipRef});
  }
  EXPECT_EQ(filer.tell(), nBits);

  // The filer's own reference call goes the same way; without a controller it is dropped.
  const KaDbObjectId made = pDb->getKaDbObjectId(KaDbHandle(0x20), true);
  filer.addReference(made, KaDb::kSoftOwnershipRef);
  expected.push_back({made, KaDb::kSoftOwnershipRef});
  filer.setController(nullptr);
  // Not added to expected, so the size check below fails if this reference still reaches the
  // queue.
  filer.addReference(pDb->getKaDbObjectId(KaDbHandle(0x21), true), KaDb::kHardOwnershipRef);

  ASSERT_EQ(pController->getIdList().size(), expected.size());
  for (const KaDbTypedId& item : expected)
  {
    const KaDbTypedId next = pController->getIdList().getNextReference();
    EXPECT_EQ(next.id, item.id);
    EXPECT_EQ(next.type, item.type);
  }
  pController->clearDatabase();
}

TEST_F(DwgFileFilerIds, AHandleNoDrawingCanGiveIsRefused)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaBinaryData bytes;
  KaStaticRxObject<KaDwgStream> writer;
  writer.openW(&bytes);
  // The first value above the limit; code 5 gives the handle outright, so no own handle has to be
  // set.
  writer.wrHandleParts(5, KaDbHandle(KaDwgFileFiler::kMaxHandle + 1));
  const KaUInt64 nBits = writer.tell();
  writer.close();
  KaStaticRxObject<KaDwgFileFiler> filer;
  filer.openR(bytes.getPtr(), nBits);
  filer.setDatabase(pDb.get());
  try
  {
    filer.rdHardPointerId();
    ADD_FAILURE() << "read";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eDwgObjectImproperlyRead);
  }
}
