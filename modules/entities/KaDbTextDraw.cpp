/*
 * Draws a text as the outline of a box sized from its height, width factor and character count:
 * the corners are laid out and turned in the text's plane, then carried to world coordinates.
 */
#include "KaDbText.h"
#include "KaDbEntityGeometry.h"
#include "KaDbTextImpl.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <cmath>

bool KaDbText::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  // Empty text counts as one character, so its box keeps a width; height 2, factor 1 and four
  // characters give 8.
  const double width = p->m_height * p->widthFactor() * std::max(1, p->m_text.getLength());
  const double c = std::cos(p->m_rotation), s = std::sin(p->m_rotation);
  const KaGeVector3d normal = p->planeNormal();
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(normal);
  KaGePoint3d corners[5];
  const double us[4] = {0.0, width, width, 0.0};
  const double vs[4] = {0.0, 0.0, p->m_height, p->m_height};
  for (int i = 0; i < 4; ++i)
  {
    corners[i] = KaGePoint3d(p->m_position.x + us[i] * c - vs[i] * s, p->m_position.y + us[i] * s + vs[i] * c,
                             p->m_position.z);
    corners[i].transformBy(planeToWorld);
  }
  corners[4] = corners[0];
  pWd->geometry().polyline(5, corners, &normal);
  return true;
}
