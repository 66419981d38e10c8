/*
 * Provides the default subPage, which lets each object be moved out.
 */
#include "KaDbPageController.h"

KaResult KaDbPageController::subPage(const KaDbObjectId&)
{
  return eOk;
}
