#ifndef KA_DB_DXF_OWNER_CACHE_H
#define KA_DB_DXF_OWNER_CACHE_H

#include "KaRootExport.h"

#include <string>
#include <string_view>

class KaDbDatabase;
class KaDbFilerController;
class KaDbFilingContext;
class KaDbStub;

// The owners (group 330 before the first subclass marker) the objects of one DXF read name: most name the
// owner of the object before them (an entity its block record), and a handle's stub, once made, stays that
// handle's while the read lasts. A reader keeps one on its stack for the read; the objects read on its
// thread meanwhile ask the innermost (current()).
class KA_EXPORT KaDbDxfOwnerCache
{
public:
  KaDbDxfOwnerCache(KaDbDatabase* pDb, KaDbFilerController* pController);
  ~KaDbDxfOwnerCache();
  KaDbDxfOwnerCache(const KaDbDxfOwnerCache&) = delete;
  KaDbDxfOwnerCache& operator=(const KaDbDxfOwnerCache&) = delete;

  static KaDbDxfOwnerCache* current();

  // The stub the handle's text named the last time, when a filer of this read (its database and controller)
  // reads it again; else null.
  KaDbStub* find(std::string_view text, const KaDbDatabase* pDb, const KaDbFilerController* pController) const
  {
    return m_pStub && pDb == m_pDb && pController == m_pController && text == m_text ? m_pStub : nullptr;
  }
  // Kept for a filer of this read only.
  void keep(std::string_view text, KaDbStub* pStub, const KaDbDatabase* pDb, const KaDbFilerController* pController);
  // What the filer does with each reference it reads: the controller hears of it, as of the kind of group 330.
  void addReference(KaDbStub* pStub) const;

private:
  KaDbDatabase* m_pDb;
  KaDbFilerController* m_pController;
  KaDbFilingContext* m_pContext;
  std::string m_text;
  KaDbStub* m_pStub = nullptr;
  int m_reference;
  KaDbDxfOwnerCache* m_pOuter;
};

#endif
