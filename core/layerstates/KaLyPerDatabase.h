#ifndef KA_LY_PER_DATABASE_H
#define KA_LY_PER_DATABASE_H

#include <map>
#include <mutex>

#include "KaDbDatabase.h"
#include "KaDbDatabaseReactor.h"
#include "KaStaticRxObject.h"

// One service object per drawing, made on first use. The database keeps no slot for these managers,
// so each drawing is followed and its object dropped when the drawing goes.
template <class T>
class KaLyPerDatabase : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  // Made once, never freed: it must outlive every drawing, also those that go at exit.
  static KaLyPerDatabase& instance()
  {
    static KaLyPerDatabase* pInstance = new KaLyPerDatabase;
    return *pInstance;
  }

  // make(pDb) runs when the drawing has none yet.
  template <class Make>
  KaSmartPtr<T> get(KaDbDatabase* pDb, Make&& make)
  {
    if (!pDb)
      throw KaError(eNoDatabase);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = m_objects.find(pDb);
      if (it != m_objects.end())
        return it->second;
    }
    KaSmartPtr<T> pObject = make(pDb);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_objects[pDb] = pObject;
    }
    pDb->addReactor(this);
    return pObject;
  }

  void goodbye(const KaDbDatabase* pDb) override
  {
    KaSmartPtr<T> pGone;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_objects.find(pDb);
    if (it == m_objects.end())
      return;
    pGone = it->second;
    m_objects.erase(it);
  }

private:
  std::mutex m_mutex;
  std::map<const KaDbDatabase*, KaSmartPtr<T>> m_objects;
};

#endif
