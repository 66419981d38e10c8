#ifndef KA_RX_BOOKS_MAP_SERVICES_H
#define KA_RX_BOOKS_MAP_SERVICES_H

#include "KaResult.h"
#include "KaRxClassList.h"
#include "KaSmartPtr.h"

// The process-wide cache of loaded colour books, placed by a module in the service dictionary under
// "KARX_COLOR_BOOKS_CACHE".
class KA_EXPORT KaRxBooksMapServices : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaRxBooksMapServices);

  // Null for a null object or one of another class.
  static KaSmartPtr<KaRxBooksMapServices> cast(const KaRxObject* pObject);

  // 0 when the book holds the colour; the packed colour value goes to rgbm.
  virtual KaResult getColor(KaUInt32& rgbm, const KaString& bookName, const KaString& colorName) = 0;
};

#endif
