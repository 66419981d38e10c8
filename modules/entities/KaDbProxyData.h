#ifndef KA_DB_PROXY_DATA_H
#define KA_DB_PROXY_DATA_H

#include "KaBinaryData.h"
#include "KaDbObjectId.h"
#include "KaProxyStuff.h"
#include "KaString.h"

#include <vector>

class KaDbDwgFiler;
class KaDbObject;
class KaDbDxfFiler;

// What a proxy keeps of the object it stands for, as the file gave it: the class numbers, the object's
// data (its bits and their count), the objects it refers to with the group code of each reference, the
// format the data was written in; and which of the optional groups the file gave, so that it is written
// back as read. An entity's graphics are the entity base's.
class KaDbProxyData : public KaProxyStuff
{
public:
  // The data of a proxy object or entity; null for any other object.
  static KaProxyStuff* of(const KaDbObject* pObject);

  KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;
  int originalClassNumber() const override { return m_applicationClassId; }
  void setOriginalClassNumber(int classNumber) override { m_applicationClassId = classNumber; }
  const KaRxClass* originalClass() const override { return m_pOriginalClass; }
  void setOriginalClass(const KaRxClass* pClass) override { m_pOriginalClass = pClass; }

  struct Reference
  {
    KaInt16 code = 330; // 330 soft pointer, 340 hard pointer, 350 soft owner, 360 hard owner
    KaDbObjectId id;
    bool operator==(const Reference&) const = default;
  };

  // Empty, with none of the optional groups: what reading a file starts from.
  static KaDbProxyData asRead()
  {
    KaDbProxyData data;
    data.m_hasEndMark = data.m_hasDrawingFormat = data.m_hasOriginalFormat = false;
    return data;
  }
  // The DXF groups after the marker; pGraphics (an entity's) takes the graphics, null for an object.
  bool dxfRead(KaDbDxfFiler* pFiler, int groupCode, KaBinaryData* pGraphics);
  void dxfOut(KaDbDxfFiler* pFiler, const KaBinaryData* pGraphics) const;
  void dwgIn(KaDbDwgFiler* pFiler);
  void dwgOut(KaDbDwgFiler* pFiler) const;
  // A DWG file's form: a proxy's own record (type 498 or 499) gives its class numbers and, from 2000,
  // its drawing and data formats; an object of a class the system lacks, read as a proxy standing for
  // it, gives none of them. The data then runs to the end of the object's data (from 2007 its text
  // too) and every reference left is the proxy's, with its kind.
  void dwgInFile(KaDbDwgFiler* pFiler, bool entity);
  // What the file's form could not keep as it is; empty when nothing.
  KaString dwgOutFile(KaDbDwgFiler* pFiler) const;
  // An object of a class the system lacks that a file write turns into a proxy's record (DXF, or DWG of
  // another version than its data's) is named; nothing for a proxy that was one already. Not for trial
  // writes (a DWG filer without controller).
  void nameProxyForm(const KaDbObject* pObject, KaDbDwgFiler* pDwg, KaDbDxfFiler* pDxf) const;
  // The bit count cut to the bytes there are; what was found.
  std::vector<KaString> repair(bool fix);

  KaInt32 m_classId = 499;
  KaInt32 m_applicationClassId = 500;
  KaInt64 m_dataBits = 0;
  KaBinaryData m_data;
  std::vector<Reference> m_references;
  KaInt32 m_drawingFormat = 0;
  KaInt16 m_originalFormat = 0; // 0 DWG, 1 DXF
  bool m_hasEndMark = true;
  bool m_hasDrawingFormat = true;
  bool m_hasOriginalFormat = true;
  // Read from an object of its class (not from a proxy's record): written back as one to a DWG file of
  // the version its data is in.
  bool m_classForm = false;
  // The class record a proxy was made for (not filed, not counted: the class list keeps it).
  const KaRxClass* m_pOriginalClass = nullptr;

  // While reading: where the 310 groups go.
  bool m_inGraphics = false;
  bool m_graphicsSeen = false;
};

#endif
