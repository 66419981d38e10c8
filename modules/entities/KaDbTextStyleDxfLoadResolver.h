#ifndef KA_DB_TEXT_STYLE_DXF_LOAD_RESOLVER_H
#define KA_DB_TEXT_STYLE_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbAuditInfo;
class KaDbDatabase;

// The text style a TEXT of a DXF file names, looked up once the file is read (the drawing's styles
// are in place only then): the style of that name, else STANDARD, told with the entity's handle.
class KaDbTextStyleDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  using Assign = void (*)(KaDbObject* pObject, const KaDbObjectId& styleId);

  static KaSmartPtr<KaDbTextStyleDxfLoadResolver> createObject(KaDbObject* pText, const KaString& styleName);
  // For other classes naming a text style: their DXF name (for the warning) and how the style is set.
  static KaSmartPtr<KaDbTextStyleDxfLoadResolver> createObject(KaDbObject* pObject, const KaString& styleName,
                                                               const wchar_t* dxfName, Assign assign);
  void resolve() override;
  // The audit's part for a text that still carries its style by name (the file had no style table when it was
  // read; the database's audit, run first, made one): the style of that name, else STANDARD, a finding. Null
  // while the drawing has no style table.
  static KaDbObjectId auditCarried(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObjectId& id,
                                   const wchar_t* dxfName, const KaString& name);

  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_name;
  const wchar_t* m_dxfName = L"TEXT";
  Assign m_assign = nullptr;
};

#endif
