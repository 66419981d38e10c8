#ifndef KA_DB_ANNOTATION_SCALE_IMPL_H
#define KA_DB_ANNOTATION_SCALE_IMPL_H

#include "KaDbObjectId.h"
#include "KaString.h"

// The record of an annotation scale context: its own name and units, used where it belongs to no scale
// object, and the scale object it belongs to.
struct KaDbAnnotationScaleImpl
{
  KaString m_name;
  double m_paperUnits = 1.0;
  double m_drawingUnits = 1.0;
  bool m_unitScale = false;
  bool m_temporary = true;
  KaDbObjectId m_scaleId;
};

#endif
