#ifndef KA_DB_UNITS_FORMATTER_IMPL_H
#define KA_DB_UNITS_FORMATTER_IMPL_H

#include "KaDbUnitsFormatter.h"

// The formatter a database embeds: it reads the drawing's header variables on every call.
class KA_EXPORT KaDbUnitsFormatterImpl : public KaDbUnitsFormatter
{
public:
  // Not registered by the core; a host that wants one made by name registers it.
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static void rxInit();
  static void rxUninit();
  // A formatter without database, counted.
  static KaRxObjectPtr pseudoConstructor();

  KaDbUnitsFormatterImpl() = default;

  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }
  KaDbDatabase* database() const { return m_pDb; }

  KaString formatCmColor(const KaCmColorBase& color) const override;
  KaSharedPtr<KaCmColorBase> unformatCmColor(const KaString& text) const override;
  KaString formatLinear(double value) const override;
  double unformatLinear(const KaString& text) const override;
  KaString formatAngle(double value) const override;
  // Radians in [0, 2pi). A plain number is in the drawing's angular units.
  double unformatAngle(const KaString& text) const override;
  double toUserAngle(double value) const override;
  double fromUserAngle(double value) const override;
  KaString formatPoint(const KaGePoint3d& point) const override;
  KaGePoint3d unformatPoint(const KaString& text) const override;
  KaGePoint3d toUCS(const KaGePoint3d& point) const override;
  KaGePoint3d fromUCS(const KaGePoint3d& point) const override;
  void UCS2WCS(KaGeMatrix3d& matrix) const override;

  // The number of the active viewport of a layout (0 when it is no viewport entity): the viewports sit
  // above the database and hand the question over here (null takes it back).
  using ActiveViewportNumber = int (*)(const KaDbDatabase* pDb);
  static void setActiveViewportNumber(ActiveViewportNumber pQuery);
  static ActiveViewportNumber activeViewportNumber();

private:
  KaDbDatabase* m_pDb = nullptr; // not counted: the database owns its formatter
};

#endif
