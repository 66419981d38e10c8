/*
 * Compares two dashes field by field, the reals exactly, so even a rounding difference in one of
 * them makes them unequal.
 */
#include "KaGiLinetypeDash.h"

bool KaGiLinetypeDash::operator==(const KaGiLinetypeDash& other) const
{
  return length == other.length && shapeScale == other.shapeScale && shapeRotation == other.shapeRotation &&
         flags == other.flags && shapeNumber == other.shapeNumber && shapeOffset.x == other.shapeOffset.x &&
         shapeOffset.y == other.shapeOffset.y && text == other.text && styleId == other.styleId;
}
