#ifndef KA_GI_PROCEDURAL_TEXTURE_H
#define KA_GI_PROCEDURAL_TEXTURE_H

#include "KaGiMaterialTexture.h"

// A texture computed from its parameters; its kind is the number the files give it.
class KaGiProceduralTexture : public KaGiMaterialTexture
{
public:
  enum Type
  {
    kWood = 0,
    kMarble = 1,
    kGeneric = 2,
  };
  virtual Type type() const = 0;
};

#endif
