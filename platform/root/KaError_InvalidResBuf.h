#ifndef KA_ERROR_INVALID_RES_BUF_H
#define KA_ERROR_INVALID_RES_BUF_H

#include "KaError.h"

// A result buffer asked for a value its group code does not hold.
class KaError_InvalidResBuf : public KaError
{
public:
  KaError_InvalidResBuf() : KaError(eInvalidResBuf) {}
};

#endif
