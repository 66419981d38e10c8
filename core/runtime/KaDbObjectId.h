#ifndef KA_DB_OBJECT_ID_H
#define KA_DB_OBJECT_ID_H

#include "KaDb.h"
#include "KaDbHandle.h"
#include "KaSmartPtr.h"

class KaDbStub;
class KaDbDatabase;
class KaDbObject;
class KaRxClass;

// Reference to an object of a database: one pointer to the object's stub, null for no object.
class KA_EXPORT KaDbObjectId
{
public:
  static const KaDbObjectId kNull;

  KaDbObjectId() = default;
  KaDbObjectId(KaDbStub* pStub) : m_pStub(pStub) {}
  KaDbObjectId& operator=(KaDbStub* pStub)
  {
    m_pStub = pStub;
    return *this;
  }

  bool isNull() const { return m_pStub == nullptr; }
  bool operator!() const { return isNull(); }
  void setNull() { m_pStub = nullptr; }
  operator KaDbStub*() const { return m_pStub; }
  KaDbStub* operator->() const { return m_pStub; }

  // The stub's database, not following a redirection.
  KaDbDatabase* originalDatabase() const;
  // The database of the object the id stands for, following a redirection.
  KaDbDatabase* database() const;
  const KaDbHandle& getHandle() const;
  const KaDbHandle& getNonForwardedHandle() const;
  void convertToRedirectedId();

  bool isValid() const;
  bool isErased() const;
  // Erased itself, or owned (at any depth) by an erased object.
  bool isEffectivelyErased() const;
  bool objectLeftOnDisk() const;
  KaRxClass* objectClass() const;
  void bindObject(KaDbObject* pObject);

  // Result code of the open; the pointer is null on failure (left as it was for 39).
  KaResult openObject(KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode = KaDb::kForRead,
                      bool openErasedOne = false) const;
  // Null on any failure; never throws.
  KaSmartPtr<KaDbObject> openObject(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedOne = false) const;
  // Throws the result code with the id on failure.
  KaSmartPtr<KaDbObject> safeOpenObject(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedOne = false) const;

  // Equal: the same stub (across databases, after following redirections). Order: the null id first,
  // then ids of one database by handle, ids of different databases by the order the databases were
  // made in, a redirected id where its target stands; never by address, so that whatever is kept or
  // written in id order is the same every run.
  bool operator==(const KaDbObjectId& other) const
  {
    // One stub, or a null one: the common answers, inline.
    return m_pStub == other.m_pStub || (m_pStub && other.m_pStub && equalAcrossStubs(other));
  }
  bool operator!=(const KaDbObjectId& other) const { return !(*this == other); }
  bool operator<(const KaDbObjectId& other) const;
  bool operator>(const KaDbObjectId& other) const;
  bool operator<=(const KaDbObjectId& other) const { return !(*this > other); }
  bool operator>=(const KaDbObjectId& other) const { return !(*this < other); }

protected:
  KaDbStub* m_pStub = nullptr;

private:
  // Two different stubs: equal only where a redirection across databases joins them.
  bool equalAcrossStubs(const KaDbObjectId& other) const;
};

// Typed ids: the same reference, filed as the reference kind their name gives.
#define KA_DB_TYPED_OBJECT_ID(Name)                                   \
  class Name : public KaDbObjectId                                    \
  {                                                                   \
  public:                                                             \
    Name() = default;                                                 \
    Name(KaDbStub* pStub) : KaDbObjectId(pStub) {}                    \
    Name(const KaDbObjectId& id) : KaDbObjectId(id) {}                \
    Name& operator=(const KaDbObjectId& id)                           \
    {                                                                 \
      m_pStub = static_cast<KaDbStub*>(id);                           \
      return *this;                                                   \
    }                                                                 \
    Name& operator=(KaDbStub* pStub)                                  \
    {                                                                 \
      m_pStub = pStub;                                                \
      return *this;                                                   \
    }                                                                 \
  }

KA_DB_TYPED_OBJECT_ID(KaDbSoftPointerId);
KA_DB_TYPED_OBJECT_ID(KaDbHardPointerId);
KA_DB_TYPED_OBJECT_ID(KaDbSoftOwnershipId);
KA_DB_TYPED_OBJECT_ID(KaDbHardOwnershipId);

#undef KA_DB_TYPED_OBJECT_ID

#endif
