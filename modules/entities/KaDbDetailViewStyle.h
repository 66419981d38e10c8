#ifndef KA_DB_DETAILVIEWSTYLE_H
#define KA_DB_DETAILVIEWSTYLE_H

#include "KaDbObject.h"
#include "KaDbViewStyleLayout.h"

// A detail view style: how detail views of model documentation show their identifier, boundary, label and connection. Its fields are kept in the order and with the groups its files give (KaDbViewStyleLayout);
// a file whose groups do not follow that order leaves the style carried as read. Before 2013 it is a
// proxy; its DWG file form waits for its DWG filing (a DWG file's style stays carried, one of another
// source is left out of a DWG save, named).
class KaDbDetailViewStyle : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDetailViewStyle);

  KaDbDetailViewStyle();

  KaString description() const;
  void setDescription(const KaString& description);
  // The fields of the style's own section, in file order, and their layout.
  static const KaDbViewStyleLayout& layout();
  KaDbViewStyleLayout::Values fields() const;
  // Refused (invalid input) when the values are not one per field of the layout.
  KaResult setFields(const KaDbViewStyleLayout::Values& values);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDetailViewStylePtr = KaSmartPtr<KaDbDetailViewStyle>;

#endif
