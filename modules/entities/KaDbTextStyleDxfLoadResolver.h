#ifndef KA_DB_TEXT_STYLE_DXF_LOAD_RESOLVER_H
#define KA_DB_TEXT_STYLE_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// The text style a TEXT of a DXF file names, looked up once the file is read (the drawing's styles
// are in place only then): the style of that name, else STANDARD, told with the entity's handle.
class KaDbTextStyleDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbTextStyleDxfLoadResolver> createObject(KaDbObject* pText, const KaString& styleName);
  void resolve() override;

  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_name;
};

#endif
