#ifndef KA_GI_FACE_STYLE_H
#define KA_GI_FACE_STYLE_H

#include "KaRxClassList.h"

// Face settings of a visual style; values arrive with visual styles.
class KA_EXPORT KaGiFaceStyle : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiFaceStyle);
};

#endif
