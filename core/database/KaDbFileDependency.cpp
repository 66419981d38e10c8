#include "KaDbFileDependency.h"

#include "KaFileDependencyManager.h"

namespace
{
void enter(KaDbDatabase* pDb, const KaString& feature, const KaString& name)
{
  if (KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pDb); !pManager.isNull())
    pManager->createEntry(feature, name, false, false);
}

void leave(KaDbDatabase* pDb, const KaString& feature, const KaString& name)
{
  if (KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pDb); !pManager.isNull())
    pManager->eraseEntry(feature, name, false);
}
} // namespace

void KaDb::FileDependency::setFileName(const KaString& fileName, KaDbDatabase* pDb, bool updateManager)
{
  if (fileName.isEmpty() && m_fileName.isEmpty())
    return;
  if (updateManager && pDb)
  {
    // Another object may hold the entry of the same name: only this member's own entry is left.
    if (m_dependencyCreated && !m_fileName.isEmpty())
      leave(pDb, m_feature, m_fileName);
    if (!fileName.isEmpty())
      enter(pDb, m_feature, fileName);
    m_dependencyCreated = true;
  }
  else if (!updateManager)
    m_dependencyCreated = true;
  m_fileName = fileName;
}

void KaDb::FileDependency::subClose(KaDbDatabase* pDb)
{
  if (m_dependencyCreated || m_fileName.isEmpty() || !pDb)
    return;
  enter(pDb, m_feature, m_fileName);
  m_dependencyCreated = true;
}

void KaDb::FileDependency::subErase(bool erasing, KaDbDatabase* pDb)
{
  if (!pDb || m_fileName.isEmpty())
    return;
  // Never left twice nor counted twice, whatever order erases, unerases and closes come in.
  if (erasing)
  {
    if (m_dependencyCreated)
      leave(pDb, m_feature, m_fileName);
    m_dependencyCreated = false;
  }
  else if (!m_dependencyCreated)
  {
    enter(pDb, m_feature, m_fileName);
    m_dependencyCreated = true;
  }
}
