#ifndef KA_DB_QUIET_OR_OPEN_H
#define KA_DB_QUIET_OR_OPEN_H

#include "KaDbObject.h"
#include "KaDbObjectId.h"
#include "KaDbQuietOpen.h"

// An object open for the scope: quietly where kadbOpenQuietly allows (most classes' open and close hooks do
// nothing, most drawings have no reactor that hears objects), through the open protocol otherwise. Null when
// neither opens it.
class KaDbQuietOrOpen
{
public:
  KaDbQuietOrOpen(KaDbStub* pStub, KaDb::OpenMode mode, const KaDbDatabase* pQuietDb = nullptr)
      : m_pQuiet(kadbOpenQuietly(pStub, mode, pQuietDb))
  {
    if (!m_pQuiet)
      m_pObject = KaDbObjectId(pStub).openObject(mode);
  }
  ~KaDbQuietOrOpen()
  {
    if (m_pQuiet)
      kadbCloseQuietOpen(m_pQuiet);
  }
  KaDbQuietOrOpen(const KaDbQuietOrOpen&) = delete;
  KaDbQuietOrOpen& operator=(const KaDbQuietOrOpen&) = delete;
  KaDbObject* get() const { return m_pQuiet ? m_pQuiet : m_pObject.get(); }
  KaDbObject* operator->() const { return get(); }
  bool isNull() const { return get() == nullptr; }

private:
  KaDbObject* m_pQuiet;
  KaDbObjectPtr m_pObject;
};

#endif
