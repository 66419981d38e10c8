#ifndef KA_DB_ENTITY_FILING_DECL_H
#define KA_DB_ENTITY_FILING_DECL_H

// The filing functions every described entity class of this module overrides (made by
// KA_ENTITY_DEFINE_FILING of KaDbEntityFilingSteps.h).
#define KA_ENTITY_DECLARE_FILING                                    \
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;              \
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;           \
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;              \
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;           \
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;          \
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override

#endif
