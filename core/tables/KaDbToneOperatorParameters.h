#ifndef KA_DB_TONE_OPERATOR_PARAMETERS_H
#define KA_DB_TONE_OPERATOR_PARAMETERS_H

#include "KaGiToneOperatorParameters.h"

class KaDbObject;
class KaGiViewportTraits;

// The exposure settings a view, viewport record or viewport entity keeps in two xrecords of its
// extension dictionary ("ZUZO_XREC_TONE_OPERATOR_INFO", and for photographic settings
// "ZUZO_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO").

// The stored settings, or the defaults when none are stored. Photographic values reach photographic
// parameters only. An item after a colour index that holds no integer: KaError 68.
KA_EXPORT void kadbGetToneOperatorParameters(const KaDbObject* pObject, KaGiToneOperatorParameters& params);
// Stores the settings (the extension dictionary made when needed); an older photographic record stays
// when plain settings are stored.
KA_EXPORT void kadbSetToneOperatorParameters(KaDbObject* pObject, const KaGiToneOperatorParameters& params);
// Hands the stored settings, or the defaults, to the traits.
KA_EXPORT void kadbTransmitToneOperatorParameters(const KaDbObject* pObject, KaGiViewportTraits* pTraits);

#endif
