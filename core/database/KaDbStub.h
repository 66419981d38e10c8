#ifndef KA_DB_STUB_H
#define KA_DB_STUB_H

#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaRxObjectPtr.h"

#include <atomic>
#include <cstdint>

// State bits of a stub.
enum KaDbStubFlags : KaUInt32
{
  kStubModified = 0x1,
  kStubErased = 0x2,
  kStubAuditVisited = 0x4,
  kStubLoading = 0x8,
  kStubXrefNameTruncated = 0x10,
  kStubOwnershipChecked = 0x20,
  kStubHardReferenced = 0x40,
  kStubOnOwnershipPath = 0x80,
  kStubRedirected = 0x100,
  kStubNoObjectLock = 0x200,
  kStubObjectLocked = 0x400,
  kStubComposedForLoad = 0x800,
  kStubAuxIndexData = 0x10000,
  kStubAuxRedirection = 0x20000,
  kStubAuxPager = 0x40000,
  kStubDatabase = 0x80000,
  kStubIndexChanged = 0x200000,
  kStubIndexKey = 0x400000,
  kStubSingleAuxData = 0x800000,
  kStubXrefForwarded = 0x2000000,
  kStubPermanentlyErased = 0x10000000,
  kStubLeftOnDisk = 0x20000000,
  kStubSameOnDisk = 0x40000000,
  kStubPagedOut = 0x80000000,

  kStubErasedMask = kStubErased | kStubPermanentlyErased,
  kStubNotInMemoryMask = kStubLeftOnDisk | kStubPagedOut,
};

// The record behind an object id: handle, object (or the resolver that brings it in), owner, database,
// state bits and a few keyed auxiliary data. Owned by its database's handle tree.
// 32 bytes: there is one for every object of a drawing. The database is held as a 32-bit number (one per
// database address, for the life of the process), and the auxiliary data, which few stubs ever hold, lie
// in a table of their own; the flag bits tell which keys a stub holds.
class KA_EXPORT KaDbStub
{
public:
  KaDbStub(KaRxObject* pDatabase, const KaDbHandle& handle) : m_database(databaseNumber(pDatabase)), m_handle(handle) {}
  ~KaDbStub();
  KaDbStub(const KaDbStub&) = delete;
  KaDbStub& operator=(const KaDbStub&) = delete;

  // Relaxed atomic reads: a multi-threaded load sets bits of the same word on other threads (setFlagsSync).
  KaUInt32 flags() const { return __atomic_load_n(&m_flags, __ATOMIC_RELAXED); }
  bool isSet(KaUInt32 bits) const { return (flags() & bits) != 0; }
  void setFlags(KaUInt32 bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
  // Atomic forms, for the multi-threaded loader.
  KaUInt32 flagsSync() const;
  void setFlagsSync(KaUInt32 bits, bool on);

  const KaDbHandle& getHandle() const { return m_handle; }
  KaRxObject* database() const { return s_databases[m_database >> kDatabaseRowBits][m_database & (kDatabaseRow - 1)]; }
  const KaRxObjectPtr& getObject() const { return m_pObject; }
  void setObject(KaRxObject* pObject) { m_pObject = pObject; }
  // Takes the object pointer off the stub together with the reference the stub held.
  KaRxObject* detachObjectReference() { return m_pObject.detach(); }
  KaDbStub* owner() const { return m_pOwner; }
  void setOwner(KaDbStub* pOwner) { m_pOwner = pOwner; }

  // Memory pin: the stub holds one extra reference to its object.
  void lockObject();
  void unlockObject();
  bool isObjectLocked() const { return isSet(kStubObjectLocked); }

  // Auxiliary data keyed by one of the kStubAux* bits; a missing key gives 0. kStubSingleAuxData is set
  // while the stub holds exactly one key.
  std::uintptr_t getData(KaUInt32 key, bool remove = false);
  void setData(KaUInt32 key, std::uintptr_t datum);
  bool hasData(KaUInt32 key) const { return isSet(key); }

  // The id a redirected stub forwards to (null when there is none).
  KaDbStub* redirectionTarget() const;

  // The number a database is held by in its stubs (0 for none); made at the first stub of an address.
  static KaUInt32 databaseNumber(KaRxObject* pDatabase);

protected:
  void freeAuxData();

  // The databases by number, in rows that are never moved nor freed: reading needs no lock.
  static constexpr unsigned kDatabaseRowBits = 10;
  static constexpr KaUInt32 kDatabaseRow = KaUInt32(1) << kDatabaseRowBits;
  static constexpr KaUInt32 kDatabaseRows = 4096;
  static KaRxObject** s_databases[kDatabaseRows];

  KaUInt32 m_flags = 0;
  KaUInt32 m_database; // not counted
  KaDbHandle m_handle;
  KaRxObjectPtr m_pObject;
  KaDbStub* m_pOwner = nullptr;
};

#endif
