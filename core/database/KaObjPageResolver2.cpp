/*
 * Answers for the type as a whole, without looking into the page.
 */
#include "KaObjPageResolver2.h"

bool KaObjPageResolver2::hasReactors() const
{
  return true;
}
