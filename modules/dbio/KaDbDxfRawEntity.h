#ifndef KA_DB_DXF_RAW_ENTITY_H
#define KA_DB_DXF_RAW_ENTITY_H

#include "KaDbDxfRawObject.h"
#include "KaDbEntity.h"
#include "KaDxfGroupList.h"

#include <memory>
#include <string>

// An entity of a DXF file whose class this system has not built: its common part (layer, linetype,
// colour, transparency, lineweight, plot style, material, linetype scale, visibility, shadows) is the
// entity base's, read, audited and written by it; the rest of its groups is carried as read. The
// groups of its common subclass the base does not write (paper space 67, layout 410, proxy graphics,
// colour-book name 430, ...) are carried too and written back after the marker.
class KaDbDxfRawEntity : public KaDbEntity
{
public:
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static void rxInit();
  static void rxUninit();
  static KaRxObjectPtr pseudoConstructor();

  KaDbDxfRawEntity();
  ~KaDbDxfRawEntity() override;

  // The entity of an object's groups, its common part read through the entity base with the filer
  // (whose changes the caller takes); null when the groups do not have the form of an entity this
  // class can split (then the object is carried whole, as before).
  static KaSmartPtr<KaDbDxfRawEntity> create(const KaDxfGroupList& groups, KaDbDxfRawObject::Section section,
                                             KaUInt32 ordinal, bool r12Form, bool hasHandle, KaDbDxfFiler* pFiler);
  // The groups as a carried object has them, the common part as the entity has it now: what the
  // writer writes (in the form of the version family it was read in, standard linetype names as the
  // target version spells them).
  KaSmartPtr<KaDbDxfRawObject> carried(KaDb::DwgVersion target) const;

  // Copies in memory (clones, undo) carry the groups as read with the common part.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

  std::string_view dxfName() const { return m_name; }
  KaString dxfTypeName() const override;
  KaDbDxfRawObject::Section section() const { return m_section; }
  KaUInt32 ordinal() const { return m_ordinal; }
  bool isR12Form() const { return m_r12Form; }

private:
  struct References;
  static KaRxClass* g_pDesc;
  std::unique_ptr<References> m_pReferences; // a copy's: what its carried groups name, as ids
  std::string m_name;
  std::string m_extras; // packed groups of the common subclass the base does not write
  std::size_t m_extraCount = 0;
  std::string m_own; // packed groups from the class's own marker on (R12: all but the common ones)
  std::size_t m_ownCount = 0;
  KaUInt32 m_ordinal = 0;
  KaDbDxfRawObject::Section m_section = KaDbDxfRawObject::kEntities;
  bool m_r12Form = false;
  bool m_hasHandle = false;
};

#endif
