#ifndef KA_TEST_SQUARE_POLYLINE_H
#define KA_TEST_SQUARE_POLYLINE_H

#include "KaDbPolyline.h"

// (0,0) (10,0) (10,10) (0,10), closed; the second segment bulges outwards: the parts tests' polyline.
inline KaDbPolylinePtr kaTestSquarePolyline()
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0});
  p->addVertexAt(1, {10, 0}, 0.2);
  p->addVertexAt(2, {10, 10});
  p->addVertexAt(3, {0, 10});
  p->setClosed(true);
  return p;
}

#endif
