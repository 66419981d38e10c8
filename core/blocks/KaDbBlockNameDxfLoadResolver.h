#ifndef KA_DB_BLOCK_NAME_DXF_LOAD_RESOLVER_H
#define KA_DB_BLOCK_NAME_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObjectId.h"
#include "KaSmartPtr.h"
#include "KaString.h"

#include <vector>

class KaDbAuditInfo;

// The block that inserts of a DXF file name and the file does not define, made once the file is read: empty,
// under that name (an anonymous one numbered by the table), so that no insert is written naming a block the
// drawing lacks. One resolver serves every insert of the name; the block made is named in the log once.
class KA_EXPORT KaDbBlockNameDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbBlockNameDxfLoadResolver> createObject(const KaDbObjectId& reference, const KaString& name,
                                                                KaDbAuditInfo* pAudit);
  void addReference(const KaDbObjectId& reference) { m_references.push_back(reference); }
  void resolve() override;

private:
  std::vector<KaDbObjectId> m_references;
  KaString m_name;
  KaDbAuditInfo* m_pAudit = nullptr;
};

#endif
