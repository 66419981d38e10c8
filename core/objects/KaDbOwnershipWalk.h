#ifndef KA_DB_OWNERSHIP_WALK_H
#define KA_DB_OWNERSHIP_WALK_H

#include "KaDbObjectImpl.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Walks over what objects own as the core knows it: an object's extension dictionary and a dictionary's
// entries. The path is kept on the heap, so a deep drawing cannot exhaust the stack, and a link back to an
// object on the current path (an ownership cycle of a damaged drawing: a dictionary that lists itself or
// one of its owners) is reported, never followed.
class KA_EXPORT KaDbOwnershipWalk
{
public:
  // A callable borrowed for the walk's length: one indirect call for each object, nothing copied or
  // allocated as the walk is set up.
  template <class Signature>
  class Ref;
  template <class R, class... Args>
  class Ref<R(Args...)>
  {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Ref>>>
    Ref(F&& f) // NOLINT: converts from any callable, as a std::function would
        : m_pCallable(const_cast<void*>(static_cast<const void*>(&f))),
          m_call([](void* p, Args... args) -> R {
            return (*static_cast<std::remove_reference_t<F>*>(p))(std::forward<Args>(args)...);
          })
    {
    }
    R operator()(Args... args) const { return m_call(m_pCallable, std::forward<Args>(args)...); }

  private:
    void* m_pCallable;
    R (*m_call)(void*, Args...);
  };

  // Does what the walk is for on a reached object and fills owned with what it owns; false when the
  // walk is not to go into it (an object done already, or one that does not open).
  using Visit = Ref<bool(const KaDbObjectId& id, KaDbObjectIdArray& owned)>;
  // A link from ownerId to id, an object on the current path.
  using Cycle = Ref<void(const KaDbObjectId& ownerId, const KaDbObjectId& id)>;

  // Depth first from root, which counts as visited and owning rootOwned. Each object reached and not on
  // the current path is handed to visit, which keeps the walk to one visit per object by its own marks.
  static void run(const KaDbObjectId& root, const KaDbObjectIdArray& rootOwned, Visit visit, Cycle onCycle);

  // What the object owns (extension dictionary first, then dictionary entries), live ones only.
  static void ownedIds(const KaDbObject* pObject, KaDbObjectIdArray& owned);
  // The same, a piece at a time, for a walk from the object that need not hold a model space's whole list
  // (an id an entity): a block gives its entities a few thousand at a time, up to where its list ended when
  // the first piece was taken; other objects give all at once, a null one nothing. Each next() fills owned
  // anew; false once nothing is left.
  class OwnedPieces
  {
  public:
    explicit OwnedPieces(const KaDbObject* pObject);
    bool next(KaDbObjectIdArray& owned);

  private:
    const KaDbObject* m_pObject;
    const KaEntityContainer* m_pBlock = nullptr;
    std::size_t m_nextSlot = 0;
    std::size_t m_endSlot = 0;
    bool m_started = false;
  };
  // True when target is reached from start (start itself included) following owned links; each object
  // is opened once at most.
  static bool reaches(const KaDbObjectId& start, const KaDbObjectId& target);
  // True when id is the object itself or one of its owners at any depth, after the owner links of the
  // stubs (a cycle of those links ends the climb).
  static bool isSelfOrOwner(const KaDbObjectId& id, const KaDbObjectId& objectId);
  // True when the owner links from the object come back to it within maxLinks links. Bounded so that an
  // audit of a deep drawing stays linear; real owner chains are a handful of links long.
  static bool isOnOwnerLoop(const KaDbObjectId& id, unsigned maxLinks);
  // How ownerId holds id, for messages: entry "KEY", extension dictionary, or owned object.
  static KaString linkName(const KaDbObjectId& ownerId, const KaDbObjectId& id);
  // The link from ownerId to id that closes a cycle, for messages: e.g. entry "X" lists its own owner.
  static KaString cycleText(const KaDbObjectId& ownerId, const KaDbObjectId& id);
};

#endif
