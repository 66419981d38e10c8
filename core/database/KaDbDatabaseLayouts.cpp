/*
 * Passes the database's layout operations on to the object that kadbLayoutCalls() returns, handing
 * over the database itself each time. Two things are decided here: a layout name is resolved to an
 * id before it is made current, and the current space is chosen from TILEMODE and CVPORT.
 */
#include "KaDbDatabase.h"
#include "KaDbLayoutCalls.h"
#include "KaDbQuasiVariables.h"
#include "KaError.h"

namespace
{
constexpr KaResult kSettingActiveLayoutFailed = static_cast<KaResult>(228);
}

void KaDbDatabase::setCurrentLayout(const KaString& name)
{
  const KaDbObjectId id = findLayoutNamed(name);
  // An unknown name stops here, so no null id is passed on.
  if (id.isNull())
    throw KaError(kSettingActiveLayoutFailed, name);
  setCurrentLayout(id);
}

void KaDbDatabase::setCurrentLayout(const KaDbObjectId& layoutId)
{
  kadbLayoutCalls().setCurrentLayout(this, layoutId);
}

KaString KaDbDatabase::findActiveLayout(bool allowModel)
{
  return kadbLayoutCalls().findActiveLayout(this, allowModel);
}

KaDbObjectId KaDbDatabase::getActiveLayoutBTRId()
{
  return kadbLayoutCalls().getActiveLayoutBTRId(this);
}

KaDbObjectId KaDbDatabase::currentSpaceId()
{
  const KaDbQuasiVariables::SpaceSource& space = KaDbQuasiVariables::spaceSource();
  // With TILEMODE off, a CVPORT of 2 gives model space; 1, or no cvport source, falls through to
  // the active layout's block.
  if (!getTILEMODE() && space.cvport && space.cvport(this) > 1)
    return getModelSpaceId();
  return getActiveLayoutBTRId();
}

KaDbObjectId KaDbDatabase::findLayoutNamed(const KaString& name)
{
  return kadbLayoutCalls().findLayoutNamed(this, name);
}

void KaDbDatabase::deleteLayout(const KaString& name)
{
  kadbLayoutCalls().deleteLayout(this, name);
}

KaDbObjectId KaDbDatabase::createLayout(const KaString& name, KaDbObjectId* pBlockId)
{
  return kadbLayoutCalls().createLayout(this, name, pBlockId);
}

int KaDbDatabase::countLayouts()
{
  return kadbLayoutCalls().countLayouts(this);
}

void KaDbDatabase::renameLayout(const KaString& oldName, const KaString& newName)
{
  kadbLayoutCalls().renameLayout(this, oldName, newName);
}
