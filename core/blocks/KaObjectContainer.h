#ifndef KA_OBJECT_CONTAINER_H
#define KA_OBJECT_CONTAINER_H

#include "KaDbObjectIterator.h"
#include "KaEntityContainer.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class KaDbAuditInfo;
class KaDbDwgFiler;
class KaDbObjectImpl;
class KaRxClass;

// The ordered list of entities an owner keeps (a block's entities, a block reference's attributes). The
// slots hold the ids of database-resident entities, or, while the owner is in no database, the entities
// themselves (one reference each); the list becomes resident when the owner enters a database. A list
// read from the linked form of old files keeps only its first and last ids until it is rebuilt.
class KA_EXPORT KaObjectContainer : public KaEntityContainer
{
public:
  // One entry in 8 bytes (a model space holds one for each entity of a drawing): the id of a resident
  // entity, or the entity itself, held by one reference, while the owner is in no database. A slot never
  // holds both; the low bit tells which it holds.
  class Slot
  {
  public:
    Slot() = default;
    explicit Slot(const KaDbObjectId& id) : m_bits(reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(id))) {}
    explicit Slot(KaDbObjectPtr object)
        : m_bits(object.isNull() ? 0 : reinterpret_cast<std::uintptr_t>(object.detach()) | kHeld)
    {
    }
    Slot(const Slot& other) : m_bits(other.m_bits)
    {
      if (KaDbObject* p = held())
        static_cast<void>(KaDbObjectPtr(p).detach());
    }
    Slot(Slot&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    Slot& operator=(Slot other) noexcept
    {
      std::swap(m_bits, other.m_bits);
      return *this;
    }
    ~Slot() { dropObject(); }

    // Null for a held entity.
    KaDbObjectId id() const
    {
      return (m_bits & kHeld) ? KaDbObjectId() : KaDbObjectId(reinterpret_cast<KaDbStub*>(m_bits));
    }
    // Null for an id.
    KaDbObjectPtr object() const { return KaDbObjectPtr(held()); }
    KaDbObject* heldObject() const { return held(); }
    bool isEmpty() const { return m_bits == 0; }
    // The id replaces whatever the slot held.
    void setId(const KaDbObjectId& id) { *this = Slot(id); }
    // The held entity's reference is given up (an id stays).
    void dropObject()
    {
      if (KaDbObject* p = held())
      {
        m_bits = 0;
        static_cast<void>(KaDbObjectPtr(p, kKaRxObjAttach));
      }
    }

  private:
    static constexpr std::uintptr_t kHeld = 1;
    KaDbObject* held() const { return (m_bits & kHeld) ? reinterpret_cast<KaDbObject*>(m_bits & ~kHeld) : nullptr; }
    std::uintptr_t m_bits = 0;
  };

  // 5 for a page capacity of 0.
  explicit KaObjectContainer(unsigned pageCapacity);
  ~KaObjectContainer() override;
  KaObjectContainer(const KaObjectContainer&) = delete;
  KaObjectContainer& operator=(const KaObjectContainer&) = delete;

  // The owner's implementation record.
  virtual KaDbObjectImpl* dbObjectImpl() const = 0;
  // Whether an entity of the class may be owned.
  virtual bool isValidSubentityClass(const KaRxClass* pClass) const = 0;

  bool isDBROObject() const;
  bool isDBROContent() const { return m_resident; }
  void setDBROContent(bool on) { m_resident = on; }
  bool isFullyLoaded() const { return firstAc15SubEntId().isNull(); }
  // The linked form of a file whose entities are carried as read (no class built for them).
  bool holdsCarriedEntities() const;

  // The entity's slot value: its id once the owner is resident (20 for null, 25 for a refused class,
  // 31 for an entity another owner has, 132 for a resident entity given to an owner in no database).
  virtual Slot appendEntity(KaDbObject* pEntity);
  // The entity's id, null while the owner is in no database.
  KaDbObjectId append(KaDbObject* pEntity);
  // Just after pAfter, at the front for null, at the end when pAfter is not in the list.
  KaDbObjectId insertAt(const KaDbObject* pAfter, KaDbObject* pEntity);
  bool remove(const KaDbObject* pEntity);
  void remove(const KaDbObjectId& id);
  KaDbObjectId removeLast();
  void clearEntityList();
  // A resident entity's id as a file read gives it: no checks, no owner change.
  void appendLoadedId(const KaDbObjectId& id);
  // The same for each of count ids in turn.
  void appendLoadedIds(const KaDbObjectId* pIds, std::size_t count);
  // Room for that many more slots, for a load that knows how many ids it gives: a large list grows once,
  // to its size, not by doubling (small steps still grow by half the room at least).
  void reserveMore(std::size_t count);
  // Turns the entities of a non-resident list into the owner's database's (44 when a resident list's
  // entities belong to another database).
  virtual void makeDBROList();
  void freeNonDBROList();

  KaDbObjectId entNext(const KaDbObjectId& id) override;
  KaDbObjectId entNextWithErased(const KaDbObjectId& id) override;
  // Found from the end of a resident list, as the walk by entNext would leave its place.
  KaDbObjectId entLast() override;
  KaDbObjectId firstSubEntId() const;
  // A started iterator over the list of pOwner (whose record this is); it keeps the owner alive while it
  // lives, so the list it reads cannot go away under it.
  KaDbObjectIteratorPtr newIterator(const KaDbObject* pOwner, bool forward = true, bool skipErased = true) const;

  // After a load (KaObjectContainerConversion.cpp): each live entity not converted yet converts with what it
  // owns, and one of a class without a fixed file type takes the transform its proxy left with it.
  void composeSubents(KaDbObject* pOwner, KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbAuditInfo* pAudit);

  // Counting live entries only; -1 when the id is not listed.
  int getEntityPosition(const KaDbObjectId& id) const;
  void insertEntityAt(int position, const KaDbObjectId& id);
  // Cleared and refilled with copies of the source's live entities, in order (KaObjectContainerClone.cpp).
  void copyContentFrom(const KaObjectContainer& source);
  // A copy must not keep the sequence end of the list it was copied from: owners that have one drop it.
  virtual void dropCopiedSequenceEnd() {}
  // The ids of the source's live entities, shared, not copied.
  void setIdsFrom(KaObjectContainer* pSource);

  // The linked form of old files: first and last ids; the rebuild walks the links the entities give.
  void setAc15List(const KaDbObjectId& first, const KaDbObjectId& last);
  KaDbObjectId firstAc15SubEntId() const { return m_pList ? m_pList->firstId : KaDbObjectId(); }
  KaDbObjectId lastAc15SubEntId() const { return m_pList ? m_pList->lastId : KaDbObjectId(); }
  void clearAc15List();
  void verifyContent(KaDbAuditInfo* pAudit);

  // Slots with twice the same entity, null slots and entities of refused classes: reported, and with
  // fixing the second slot of an entity is cleared.
  void auditList(KaDbObject* pOwner, KaDbAuditInfo* pAudit);

  // DWG: the count and ids of the live entities (file filers above R2004 and non-file filers).
  KaResult dwgInList(KaDbDwgFiler* pFiler);
  void dwgOutList(KaDbDwgFiler* pFiler) const;
  // The linked form of R2000 and older files: the first and last ids, and each entity's neighbours in its
  // link record (an entity listed twice is linked once).
  void saveAc15List(KaDbDwgFiler* pFiler) const;

  // The list as an undo record holds it: the count of every slot (erased and null ones too), then each id.
  // 4 for a list that is not resident (its entities have no ids to record).
  KaResult writePartialUndo(KaDbDwgFiler* pFiler) const override;
  // The list becomes what the record holds; the linked-form ids and the resident flag stay.
  void readPartialUndo(KaDbDwgFiler* pFiler) override;

  // Every slot; none before the first entry.
  const std::vector<Slot>& slots() const { return m_pList ? m_pList->slots : s_noSlots; }
  std::size_t slotCount() const { return slots().size(); }
  const Slot& slotAt(std::size_t i) const { return slots()[i]; }

  // The previous/next link an entity of the linked form gives; installed by the entity base. Null ids
  // when the entity has none.
  using LinkQuery = bool (*)(const KaDbObjectId& id, KaDbObjectId& previous, KaDbObjectId& next);
  static void setLinkQuery(LinkQuery pQuery);
  static LinkQuery linkQuery();

protected:
  // The slot of an entity for the list (resident or not).
  Slot appendObject(KaDbObject* pObject);
  std::size_t find(const KaDbObjectId& id) const;
  std::size_t find(const KaDbObject* pObject) const;

private:
  // Made by the first entry or linked-form id: most owners (inserts without attributes) never list anything,
  // and a large drawing has tens of thousands of them.
  struct List
  {
    std::vector<Slot> slots;
    // Where entNext last stopped: a walk by entNext goes on from there instead of searching the list.
    std::size_t nextHint = 0;
    KaDbObjectId firstId;
    KaDbObjectId lastId;
  };
  List& list();
  static const std::vector<Slot> s_noSlots;

  std::unique_ptr<List> m_pList;
  bool m_resident = false;
};

#endif
