#ifndef KA_LY_LEGACY_LAYER_FILTER_H
#define KA_LY_LEGACY_LAYER_FILTER_H

#include "KaRootExport.h"
#include "KaString.h"

class KaDbDxfFiler;

// A layer filter of the older form ("ACAD_LAYERFILTERS"): lists of names, colours, linetypes,
// lineweights and plot styles and a word of state flags, turned into a filter expression.
class KA_EXPORT KaLyLegacyLayerFilter
{
public:
  // The seven items 1 name, 1 layers, 1 colours, 1 linetypes, 70 flags, 1 lineweights, 1 plot styles;
  // false at the first one missing or of another code.
  bool read(KaDbDxfFiler* pFiler);

  const KaString& name() const { return m_name; }
  KaString expression() const;

  KaString m_name;
  KaString m_layers;
  KaString m_colors;
  KaString m_linetypes;
  int m_flags = 0;
  KaString m_lineWeights;
  KaString m_plotStyles;
};

#endif
