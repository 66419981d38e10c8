#ifndef KA_GS_D_C_RECT_H
#define KA_GS_D_C_RECT_H

// A rectangle of a device in whole device units (pixels or plot units); the maximum may lie below the
// minimum where the device's axis runs the other way.
struct KaGsDCRect
{
  long long xmin = 0;
  long long xmax = 0;
  long long ymin = 0;
  long long ymax = 0;
};

#endif
