#ifndef KA_DB_DGN_LS_PE_H
#define KA_DB_DGN_LS_PE_H

#include "KaRxMembers.h"
#include "KaRxObject.h"

class KaDbLinetypeTableRecord;
class KaGiDrawableTraits;
class KaGiViewportDraw;
class KaGiWorldDraw;

// The extension through which an application draws linetypes that came from DGN line styles. The core
// supplies none and asks only setAttributes, when a linetype hands its pattern to the drawer.
class KA_EXPORT KaDbDgnLSPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDgnLSPE);

  // Whether the linetype is one the extension draws.
  virtual bool isDgnLineStyle(const KaDbLinetypeTableRecord* pRecord) const = 0;
  // True when the extension handled the attributes; flags is the attribute word, in and out.
  virtual bool setAttributes(const KaDbLinetypeTableRecord* pRecord, unsigned& flags, KaGiDrawableTraits* pTraits) = 0;
  virtual bool worldDraw(const KaDbLinetypeTableRecord* pRecord, KaGiWorldDraw* pWorldDraw) = 0;
  virtual void viewportDraw(const KaDbLinetypeTableRecord* pRecord, KaGiViewportDraw* pViewportDraw) = 0;

  // The extension the record's class answers; null without one.
  static KaDbDgnLSPE* of(const KaDbLinetypeTableRecord* pRecord);
};

#endif
