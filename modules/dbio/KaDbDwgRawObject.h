#ifndef KA_DB_DWG_RAW_OBJECT_H
#define KA_DB_DWG_RAW_OBJECT_H

#include "KaBitBinaryData.h"
#include "KaDbObject.h"

#include <memory>
#include <string>
#include <utility>

// An object of a DWG file whose class this system has not built (entities among them): it keeps
// its data exactly as read, from its type on, and sits at its handle, so that handles stay taken
// and the object is written back unchanged to a DWG file of the version it came from.
class KaDbDwgRawObject : public KaDbObject
{
public:
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static void rxInit();
  static void rxUninit();
  static KaRxObjectPtr pseudoConstructor();

  KaDbDwgRawObject();
  ~KaDbDwgRawObject() override;

  // bits: the object's data after its type number (and, from 2000, after its data size in bits);
  // handleStart: where its handle stream starts, counted in bits from its type number.
  static KaSmartPtr<KaDbDwgRawObject> create(KaDb::DwgVersion version, int type, std::string dxfName,
                                             KaString className, bool entity, KaBitBinaryData bits,
                                             KaUInt64 handleStart);
  KaDb::DwgVersion version() const { return m_version; }
  int type() const { return m_type; }
  // Its DXF name (for messages) and, for types of the class section, its class's name.
  const std::string& dxfName() const { return m_dxfName; }
  const KaString& className() const { return m_className; }
  bool isEntity() const { return m_entity; }
  const KaBitBinaryData& bits() const { return m_bits; }
  KaUInt64 handleStart() const { return m_handleStart; }

  // Copies in memory (clones, undo) carry every bit; the handles it names go through the filer as ids, so
  // that a clone's id map translates them, and the copy's data names its own handle (and, an object's, its
  // owner).
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  // A copy of an entity joins a block's list as a load places it there (the list takes no object otherwise);
  // any other owner is the base's to accept or refuse (187).
  void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping) override;
  bool isCopy() const { return m_pCopy != nullptr; }

  // An entity's data as its owner now places it: mode 2 the model space, 1 the paper space, 0 another block,
  // whose handle then leads the handle stream; up to 2000 also its neighbours in that block's list (none
  // given: the data's own kept). False, `bits` untouched, where the data says so already or does not parse.
  // The data before the handles keeps its length: only the mode's and the links' bits change there.
  bool placedBits(int mode, KaUInt64 owner, const std::pair<KaUInt64, KaUInt64>* pLinks, KaBitBinaryData& bits) const;

private:
  struct Copy;
  static KaRxClass* g_pDesc;
  std::unique_ptr<Copy> m_pCopy; // what a copy's references name
  KaDb::DwgVersion m_version = KaDb::kDHL_2000;
  int m_type = 0;
  std::string m_dxfName;
  KaString m_className;
  bool m_entity = false;
  KaBitBinaryData m_bits;
  KaUInt64 m_handleStart = 0;
};

#endif
