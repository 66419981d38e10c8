#ifndef KA_PDF_KEY_P_E_H
#define KA_PDF_KEY_P_E_H

#include "KaRxClass.h"

// The class under which PDF export modules attach what identifies an object in an exported file. The
// core only offers the class: hosts and modules register and remove it.
class KA_EXPORT KaPdfKeyPE : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }

  // 314 when registered already, 255 when the run-time system is not started.
  static void rxInit();
  // 255 when not registered.
  static void rxUninit();
};

#endif
