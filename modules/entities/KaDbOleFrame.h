#ifndef KA_DB_OLE_FRAME_H
#define KA_DB_OLE_FRAME_H

#include "KaBinaryData.h"
#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"

// An OLE object of R13 drawings (OLEFRAME): the OLE version and the object's data, kept as read. R12 has
// none (left out, named). Its DWG file form waits: no drawing to pin its layout against (a DWG save leaves
// it out, named; a DWG file's frame stays carried).
class KaDbOleFrame : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbOleFrame);

  KaDbOleFrame();

  KaInt16 oleVersion() const;
  // Refused (invalid input) other than 1 or 2.
  KaResult setOleVersion(KaInt16 version);
  KaBinaryData data() const;
  void setData(const KaBinaryData& data);

  KA_ENTITY_DECLARE_FILING;

protected:
  explicit KaDbOleFrame(KaDbEntityImpl* pImpl);
};

using KaDbOleFramePtr = KaSmartPtr<KaDbOleFrame>;

#endif
