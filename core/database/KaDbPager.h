#ifndef KA_DB_PAGER_H
#define KA_DB_PAGER_H

#include "KaDbObject.h"
#include "KaDbObjectIdQueue.h"
#include "KaDbPageController.h"
#include "KaMutex.h"

#include <map>
#include <memory>
#include <vector>

class KaObjPageResolver;

// Moves closed objects of one database out of memory: unchanged objects of an open file are unloaded
// (read again from the file on the next open), others are written to the host's page store. Candidates
// wait in a queue threaded through their stubs, least recently closed first. All work holds the
// pager's recursive mutex.
class KA_EXPORT KaDbPager
{
public:
  // The record a queued stub keeps under the pager's auxiliary key.
  struct UnloadingData
  {
    KaDbStub* m_prev = nullptr;
    KaDbStub* m_next = nullptr;
    // What the file side needs to read the object again.
    KaUInt32 m_loadPosition = 0;
  };
  using Queue = KaDbObjectIdQueue<UnloadingData, kStubAuxPager>;

  // A pager for the controller's paging type, or none: paging needs kPagingPage, or kPagingUnload with a
  // filer controller of a partially opened drawing. The queue is headed by the database's own stub.
  static std::unique_ptr<KaDbPager> createObject(KaDbPageController* pController, KaRxObject* pFilerController,
                                                 KaDbStub* pDatabaseId);

  KaDbPager(KaUInt32 pagingType, KaDbPageController* pController, KaDbStub* pDatabaseId);
  ~KaDbPager();
  KaDbPager(const KaDbPager&) = delete;
  KaDbPager& operator=(const KaDbPager&) = delete;

  KaUInt32 pagingType() const { return m_pagingType; }
  KaDbPageController* controller() const { return m_pController.get(); }

  // Queues the id at the tail (moving it there when queued); nothing with kPagingNoQueue.
  void enqueue(const KaDbObjectId& id);
  // Queues the id with the load position the file side gives it; only with kPagingUnload.
  void attachUnloadingData(const KaDbObjectId& id, KaUInt32 loadPosition);
  // Walks the queue from its oldest entry until it ends or the controller stops the run.
  void pageObjects();
  // Moves one object out: 12 while it is open, the controller's veto, else eOk.
  KaResult pageObject(const KaDbObjectId& id);
  // Reads a page back and binds the object to its stub again; 5 for a key the store does not know.
  KaDbObjectPtr unpage(KaInt64 pageKey, KaObjPageResolver* pResolver);

  bool isQueued(const KaDbObjectId& id) const;
  // The queued ids, oldest first.
  std::vector<KaDbStub*> queuedIds() const;

private:
  void enqueueLocked(KaDbStub* pStub);
  void unloadObject(KaDbStub* pStub, KaDbObject* pObject);
  void pageOut(KaDbStub* pStub);
  bool canUnload() const;

  KaUInt32 m_pagingType;
  KaSmartPtr<KaDbPageController> m_pController;
  mutable KaMutex m_mutex;
  Queue m_queue;
  // The object being paged: its own close must not queue it again in the middle of the run.
  KaDbStub* m_pClosing = nullptr;
  // The addresses each page was written with: a page read back from the host's store must give the
  // same ones before any is used.
  struct PageRecord
  {
    KaRxClass* pClass = nullptr;
    KaDbStub* pStub = nullptr;
    KaGsCache* pNode = nullptr;
    std::vector<KaDbObjectReactor*> reactors;
  };
  std::map<KaInt64, PageRecord> m_pages;
};

#endif
