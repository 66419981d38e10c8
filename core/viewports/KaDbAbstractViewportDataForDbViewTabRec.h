/*
 * Declares the adapter for named views, with its methods for single settings stamped out from an
 * included list.
 */
#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEW_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEW_TAB_REC_H

#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"
#include "KaRxMembers.h"

// View data of view table records (named views): fixed drawing aids, setters ignored.
class KA_EXPORT KaDbAbstractViewportDataForDbViewTabRec : public KaDbAbstractViewportDataForAbstractViewTabRec
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbViewTabRec);

// The list names its settings through these two macros, so a setting added there needs a
// definition in the source file too.
#define KA_VPD_GET(Type, name) Type name(const KaRxObject* pViewport) const override;
#define KA_VPD_SET(Type, name) void name(KaRxObject* pViewport, Type value) const override;
#include "KaDbAbstractViewportDataSettings.inc"
#undef KA_VPD_GET
#undef KA_VPD_SET

  bool hasUcs(const KaRxObject* pViewport) const override;
};

#endif
