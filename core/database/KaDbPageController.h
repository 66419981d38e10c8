#ifndef KA_DB_PAGE_CONTROLLER_H
#define KA_DB_PAGE_CONTROLLER_H

#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaStreamBuf;

// Answers of subPage besides eOk; the result list has no names for them.

// The page store a host supplies through its services' newPageController. The core moves closed
// objects into it and reads them back; how and where pages are kept is the host's choice, but a
// page must come back byte for byte.
class KA_EXPORT KaDbPageController : public KaRxObject
{
public:
  enum PagingType : KaUInt32
  {
    kPagingUnload = 1,  // unchanged objects of an open file may be dropped and read again
    kPagingPage = 2,    // objects may be written to pages
    kPagingNoQueue = 4, // closing or enqueuePaging does not queue objects
  };

  virtual KaUInt32 pagingType() const = 0;
  // The stream of a page written earlier; null for a key never given out.
  virtual KaSmartPtr<KaStreamBuf> read(KaInt64 key) = 0;
  // Stores the stream's contents (from its position) and sets the key; false when the page is declined.
  virtual bool write(KaInt64& key, KaStreamBuf* pStream) = 0;
  virtual void setDatabase(KaDbDatabase* pDb) = 0;
  virtual KaDbDatabase* database() = 0;
  // Asked before each object is moved out: eOk, eSkipObjPaging or eStopPaging.
  virtual KaResult subPage(const KaDbObjectId& id);
};

#endif
