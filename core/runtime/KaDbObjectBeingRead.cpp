/*
 * Each scope saves the thread's previous object and restores it on destruction, so scopes must end
 * in reverse order.
 */
#include "KaDbObjectBeingRead.h"

namespace
{
thread_local KaDbObject* t_pBeingRead = nullptr;
}

KaDbObjectBeingRead::KaDbObjectBeingRead(KaDbObject* pObject) : m_pPrevious(t_pBeingRead)
{
  t_pBeingRead = pObject;
}

KaDbObjectBeingRead::~KaDbObjectBeingRead()
{
  t_pBeingRead = m_pPrevious;
}

KaDbObject* KaDbObjectBeingRead::current()
{
  return t_pBeingRead;
}
