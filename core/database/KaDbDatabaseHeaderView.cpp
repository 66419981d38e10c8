/*
 * Forwards each getter straight to the database's implementation record, whose pointer the
 * constructor looks up once. The view keeps no values of its own, so a getter asks the record anew
 * at each call, and the view must not outlive the database.
 */
#include "KaDbDatabaseHeaderView.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

KaDbDatabaseHeaderView::KaDbDatabaseHeaderView(const KaDbDatabase* pDb)
    : m_pImpl(pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr)
{
  // Also catches a database whose record pointer is null, since getImpl passes that on; the
  // getters dereference m_pImpl unchecked.
  if (!m_pImpl)
    throw KaError(eNoDatabase);
}

KaCodePageId KaDbDatabaseHeaderView::getDWGCODEPAGE() const
{
  return m_pImpl->getDWGCODEPAGE();
}

KaInt16 KaDbDatabaseHeaderView::getLUNITS() const
{
  return m_pImpl->getLUNITS();
}

KaInt16 KaDbDatabaseHeaderView::getLUPREC() const
{
  return m_pImpl->getLUPREC();
}

KaInt16 KaDbDatabaseHeaderView::getAUNITS() const
{
  return m_pImpl->getAUNITS();
}

KaInt16 KaDbDatabaseHeaderView::getAUPREC() const
{
  return m_pImpl->getAUPREC();
}

KaInt16 KaDbDatabaseHeaderView::getUNITMODE() const
{
  return m_pImpl->getUNITMODE();
}

double KaDbDatabaseHeaderView::getANGBASE() const
{
  return m_pImpl->getANGBASE();
}

bool KaDbDatabaseHeaderView::getANGDIR() const
{
  return m_pImpl->getANGDIR();
}

bool KaDbDatabaseHeaderView::getTILEMODE() const
{
  return m_pImpl->getTILEMODE();
}

KaGePoint3d KaDbDatabaseHeaderView::getUCSORG() const
{
  return m_pImpl->getUCSORG();
}

KaGeVector3d KaDbDatabaseHeaderView::getUCSXDIR() const
{
  return m_pImpl->getUCSXDIR();
}

KaGeVector3d KaDbDatabaseHeaderView::getUCSYDIR() const
{
  return m_pImpl->getUCSYDIR();
}

// TILEMODE is not consulted here: the caller chooses between this set and the UCS one.
KaGePoint3d KaDbDatabaseHeaderView::getPUCSORG() const
{
  return m_pImpl->getPUCSORG();
}

KaGeVector3d KaDbDatabaseHeaderView::getPUCSXDIR() const
{
  return m_pImpl->getPUCSXDIR();
}

KaGeVector3d KaDbDatabaseHeaderView::getPUCSYDIR() const
{
  return m_pImpl->getPUCSYDIR();
}
