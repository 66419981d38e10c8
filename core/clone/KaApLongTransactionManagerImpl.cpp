/*
 * Gives back the reference held on each filter class; the reactors are left alone.
 */
#include "KaApLongTransactionManagerImpl.h"

KaApLongTransactionManagerImpl::~KaApLongTransactionManagerImpl()
{
  for (KaRxClass* pClass : m_classFilter)
    pClass->release();
}
