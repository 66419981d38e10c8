#ifndef KA_DB_DXF_RAW_OBJECT_H
#define KA_DB_DXF_RAW_OBJECT_H

#include "KaDbObject.h"
#include "KaDxfGroupList.h"

#include <memory>

// An object of a DXF file whose class this system does not know or has not built: it keeps its
// groups exactly as read (the first is its group 0) and sits at its handle in the database, so
// that handles stay taken, owners are known and the object is written back unchanged.
class KaDbDxfRawObject : public KaDbObject
{
public:
  // Where in the file the object stood.
  enum Section : KaUInt8
  {
    kTables = 0,
    kBlocks = 1,
    kEntities = 2,
    kObjects = 3,
  };

  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static void rxInit();
  static void rxUninit();
  static KaRxObjectPtr pseudoConstructor();

  KaDbDxfRawObject();
  ~KaDbDxfRawObject() override;

  // A carried object holding a copy of the builder's groups in the same block as itself: one
  // allocation per object.
  static KaSmartPtr<KaDbDxfRawObject> create(const KaDxfGroupList::Builder& groups, Section section,
                                             KaUInt32 ordinal, bool r12Form, bool hasHandle);
  const KaDxfGroupList& groups() const { return m_groups; }
  Section section() const { return m_section; }
  KaUInt32 ordinal() const { return m_ordinal; }
  // Read from a file of R12 or earlier, whose objects have no subclass markers.
  bool isR12Form() const { return m_r12Form; }
  // Whether the groups hold the object's handle (files before R13 may leave it out).
  bool hasHandle() const { return m_hasHandle; }
  // The object's DXF name (its group 0).
  std::string_view dxfName() const { return m_groups.firstText(0); }

  // Copies in memory (clones, undo) carry every group, the ones naming other objects as ids.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  // A copy's groups as a file takes them: its references and its owner spelled as they are now; null
  // for an object as read, whose groups are written as they are.
  KaSmartPtr<KaDbDxfRawObject> carried() const;
  // Whether the object is a copy made in memory rather than the object a file gave.
  bool isCopy() const { return m_pCopy != nullptr; }

private:
  struct Copy;
  static KaRxClass* g_pDesc;
  std::unique_ptr<Copy> m_pCopy; // the groups and references of a copy
  KaDxfGroupList m_groups;
  KaUInt32 m_ordinal = 0;
  Section m_section = kObjects;
  bool m_r12Form = false;
  bool m_hasHandle = false;
};

#endif
