#ifndef KA_VIVEZA_CLASS_TABLE_H
#define KA_VIVEZA_CLASS_TABLE_H

#include "KaRxClass.h"

#include <span>

// The run-time classes of the core: what each registers (name, parent, versions, flags) in one table,
// in start-up order. A class built in C++ binds its descriptor pointer and pseudo-constructor to its
// row; a row with no class yet still registers its descriptor, and creating through it fails with
// "Not implemented yet".
class KaViVezaClassTable
{
public:
  struct Row
  {
    const wchar_t* symbol;
    const wchar_t* name;
    const wchar_t* parent;
    const wchar_t* dxfName;
    int dwgVer;
    int maintVer;
    int proxyFlags;
    const wchar_t* appName;
    int customFlags;
    bool concrete;
    int fixedType; // DWG object type number, -1 for classes outside the fixed types
  };

  enum Group
  {
    kEvents,
    kBases,
    kFixedTypes,
    kServices,
    kOverrules,
    kAnnotation,
    kLongTransactions,
    kLate,
    kGroupCount
  };

  static std::span<const Row> group(Group g);
  static std::span<const Row> allRows();
  static const Row* find(const wchar_t* symbol);

  // Called by each built class's static initialiser; ppDesc is null for fixed types, whose descriptor
  // lives in the DWG class map's table.
  static void bind(const wchar_t* symbol, KaRxClass** ppDesc, KaPseudoConstructorType pConstr);

  // Where the row's descriptor is kept.
  static KaRxClass** slot(const Row& row);
  static KaRxClass* desc(const wchar_t* symbol);
  static KaPseudoConstructorType constructor(const Row& row);
  // The parent's descriptor: a row of the table, or a class of an outside library by its name.
  static KaRxClass* parentDesc(const Row& row);

  // Registration of a class outside the fixed types; 314 when registered already, 255 when its
  // parent is not registered.
  static void registerClass(const wchar_t* symbol, AppNameChangeFuncPtr pAppNameFunc = nullptr);
  // Removal; 255 when not registered.
  static void unregisterClass(const wchar_t* symbol);
};

// Binds a C++ class to its row at library load.
struct KaRxClassBinding
{
  KaRxClassBinding(const wchar_t* symbol, KaRxClass** ppDesc, KaPseudoConstructorType pConstr)
  {
    KaViVezaClassTable::bind(symbol, ppDesc, pConstr);
  }
};

#endif
