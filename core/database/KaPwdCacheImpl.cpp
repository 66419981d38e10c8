#include "KaPwdCacheImpl.h"
#include "KaPwdIteratorImpl.h"
#include "KaRxObjectImpl.h"

KaPwdCacheImpl::~KaPwdCacheImpl()
{
  wipeAll();
}

KaPwdCachePtr KaPwdCacheImpl::createObject()
{
  return KaRxObjectImpl<KaPwdCacheImpl, KaPwdCache>::createObject();
}

void KaPwdCacheImpl::add(const KaString& password)
{
  if (m_passwords.length() == m_passwords.physicalLength())
  {
    // Grown by hand: the array's own growth would free the old copies without overwriting them.
    KaArray<KaString> grown(m_passwords.length() * 2 + 4);
    for (const KaString& p : std::as_const(m_passwords))
      grown.append(p);
    wipeAll();
    m_passwords = std::move(grown);
  }
  m_passwords.append(password);
}

KaPwdIteratorPtr KaPwdCacheImpl::newIterator()
{
  return KaPwdIteratorImpl::createObject(this);
}

void KaPwdCacheImpl::wipe(KaString& text)
{
  // Volatile writes: the stores must happen although the text is about to be freed.
  volatile wchar_t* p = text.str().data();
  const std::size_t n = text.str().size();
  for (std::size_t i = 0; i < n; ++i)
    p[i] = L'\0';
}

void KaPwdCacheImpl::wipeAll()
{
  if (m_passwords.isEmpty())
    return;
  for (KaString& p : m_passwords)
    wipe(p);
}
