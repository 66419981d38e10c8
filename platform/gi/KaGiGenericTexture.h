#ifndef KA_GI_GENERIC_TEXTURE_H
#define KA_GI_GENERIC_TEXTURE_H

#include "KaGiProceduralTexture.h"
#include "KaGiVariant.h"

// A texture whose whole content is one definition: a tree of typed values and named tables.
class KaGiGenericTexture : public KaGiProceduralTexture
{
public:
  Type type() const override { return kGeneric; }
  const KaGiVariant& definition() const { return m_definition; }
  void setDefinition(const KaGiVariant& definition) { m_definition = definition; }

  bool isEqualTo(const KaGiMaterialTexture& other) const override
  {
    const auto* p = dynamic_cast<const KaGiGenericTexture*>(&other);
    return p && m_definition == p->m_definition;
  }

private:
  KaGiVariant m_definition;
};

#endif
