#ifndef KA_GI_MATERIAL_MAP_H
#define KA_GI_MATERIAL_MAP_H

#include "KaGiMapper.h"
#include "KaGiMaterialTexture.h"
#include "KaString.h"

// One channel map of a material: where its image comes from (0 none, 1 a file, 2 a texture), how strongly
// it blends, and how it is mapped.
class KaGiMaterialMap
{
public:
  enum Source
  {
    kScene = 0,
    kFile = 1,
    kProcedural = 2,
  };

  int source() const { return m_source; }
  void setSource(int source) { m_source = source; }
  const KaString& sourceFileName() const { return m_fileName; }
  void setSourceFileName(const KaString& fileName) { m_fileName = fileName; }
  double blendFactor() const { return m_blendFactor; }
  void setBlendFactor(double factor) { m_blendFactor = factor; }
  const KaGiMapper& mapper() const { return m_mapper; }
  KaGiMapper& mapper() { return m_mapper; }
  void setMapper(const KaGiMapper& mapper) { m_mapper = mapper; }
  // The texture of a map whose source is 2; null when it has none.
  const KaGiMaterialTexturePtr& texture() const { return m_pTexture; }
  void setTexture(KaGiMaterialTexturePtr pTexture) { m_pTexture = std::move(pTexture); }

  bool operator==(const KaGiMaterialMap& other) const
  {
    return m_source == other.m_source && m_fileName == other.m_fileName && m_blendFactor == other.m_blendFactor &&
           m_mapper == other.m_mapper &&
           (m_pTexture == other.m_pTexture ||
            (m_pTexture && other.m_pTexture && m_pTexture->isEqualTo(*other.m_pTexture)));
  }
  bool operator!=(const KaGiMaterialMap& other) const { return !(*this == other); }

private:
  int m_source = kFile;
  KaString m_fileName;
  double m_blendFactor = 1.0;
  KaGiMapper m_mapper;
  KaGiMaterialTexturePtr m_pTexture;
};

#endif
