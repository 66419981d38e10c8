#ifndef KA_GS_D_C_RECT_DOUBLE_H
#define KA_GS_D_C_RECT_DOUBLE_H

#include "KaGePoint2d.h"

// A rectangle of a device in device units, not rounded.
struct KaGsDCRectDouble
{
  KaGePoint2d m_min;
  KaGePoint2d m_max;
};

#endif
