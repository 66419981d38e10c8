#ifndef KA_DB_GS_MANAGER_H
#define KA_DB_GS_MANAGER_H

#include "KaDbObjectId.h"
#include "KaGsLayoutHelper.h"

#include <cstdint>
#include <vector>

class KaGiContextForDbDatabase;

// Puts a drawing's layout on a graphics-system device: the layout helper, one view per visible
// viewport filled from it, lineweight display, palette and background.
class KA_EXPORT KaDbGsManager
{
public:
  // Device pixels of the 24 standard lineweights at the scale.
  static void modelLWeights(std::vector<std::uint8_t>& widths, double scale);
  // The current layout of the context's drawing: model space while TILEMODE is on.
  static KaGsLayoutHelperPtr setupActiveLayoutViews(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext);
  static KaGsLayoutHelperPtr setupLayoutViews(const KaDbObjectId& layoutId, KaGsDevice* pDevice,
                                              KaGiContextForDbDatabase* pContext);
  // A background with a non-zero top byte is taken as is (its low 24 bits); otherwise white on paper,
  // black in model space.
  static void setupPalette(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext, const KaDbObjectId& layoutId,
                           std::uint32_t background);
  // The 256 colours of the colour indexes on the background (entry 0 is the background).
  static std::vector<std::uint32_t> palette(std::uint32_t background, bool plotting);

private:
  static KaGsLayoutHelperPtr setupModelSpaceViews(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext);
  static KaGsLayoutHelperPtr setupPaperSpaceViews(KaGsDevice* pDevice, const KaDbObjectId& layoutId,
                                                  KaGiContextForDbDatabase* pContext);
};

#endif
