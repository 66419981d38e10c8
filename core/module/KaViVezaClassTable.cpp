/*
 * Keeps the core's classes as one static table of rows, built from macro lists, and makes or
 * deletes their runtime class objects from it. A row is found by its symbol through a hash index,
 * and its position in the table also picks its binding and its own descriptor slot. A class has to
 * be bound before it is registered, since registerClass reads slot and constructor at that moment.
 * Rows with a fixed type keep their descriptors in the drawing class map's array instead, and are
 * refused by registerClass and unregisterClass.
 */
#include "KaViVezaClassTable.h"
#include "KaError.h"
#include "KaRxInit.h"
#include "KaDbDwgClassMap.h"

#include <string_view>
#include <unordered_map>

#include "KaViVezaClassTable.inc"

namespace
{
using Row = KaViVezaClassTable::Row;

// The closing -1 marks a row without a fixed type; a fixed row ends in its type number, and
// fixedType >= 0 tells the two apart.
#define KA_ROW(Symbol, Name, Parent, Dxf, Ver, Maint, Proxy, App, Custom, Concrete) \
  {L## #Symbol, L##Name, L## #Parent, L##Dxf, Ver, Maint, Proxy, L##App, Custom, Concrete, -1},
#define KA_FIXED_ROW(Symbol, Type, Parent, Name, Dxf, Ver, Maint, Proxy, Custom, Concrete) \
  {L## #Symbol, L##Name, L## #Parent, L##Dxf, Ver, Maint, Proxy, L"ObjectDBX Classes", Custom, Concrete, Type},

// The lists must stand in the same order as in kGroupSizes, because group() finds a list by adding
// up the sizes before it.
const Row kRows[] = {
    KA_RX_CLASSES_EVENTS(KA_ROW)
    KA_RX_CLASSES_BASES(KA_ROW)
    KA_DWG_FIXED_CLASSES(KA_FIXED_ROW)
    KA_RX_CLASSES_SERVICES(KA_ROW)
    KA_RX_CLASSES_OVERRULES(KA_ROW)
    KA_RX_CLASSES_ANNOTATION(KA_ROW)
    KA_RX_CLASSES_LONG_TRANSACTIONS(KA_ROW)
    KA_RX_CLASSES_LATE(KA_ROW)
};

// Each row becomes +1, so a list of three rows gives 0 +1 +1 +1 = 3.
#define KA_COUNT(...) +1
constexpr std::size_t kGroupSizes[] = {
    0 KA_RX_CLASSES_EVENTS(KA_COUNT),
    0 KA_RX_CLASSES_BASES(KA_COUNT),
    0 KA_DWG_FIXED_CLASSES(KA_COUNT),
    0 KA_RX_CLASSES_SERVICES(KA_COUNT),
    0 KA_RX_CLASSES_OVERRULES(KA_COUNT),
    0 KA_RX_CLASSES_ANNOTATION(KA_COUNT),
    0 KA_RX_CLASSES_LONG_TRANSACTIONS(KA_COUNT),
    0 KA_RX_CLASSES_LATE(KA_COUNT),
};
#undef KA_COUNT
#undef KA_ROW
#undef KA_FIXED_ROW

constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

struct Binding
{
  KaRxClass** ppDesc = nullptr;
  KaPseudoConstructorType pConstr = nullptr;
};

// Keyed by the rows' own names, so that neither building the index nor looking a name up copies it.
// A binding is kept by row: only a row's binding is ever asked for.
struct State
{
  std::unordered_map<std::wstring_view, std::size_t> index;
  Binding bindings[kRowCount] = {};
  // Descriptors of the rows for which no C++ class has bound a slot of its own.
  KaRxClass* ownSlots[kRowCount] = {};
};

// Built on first use: bindings arrive from static initialisers in any order.
State& state()
{
  static State* s = [] {
    auto* p = new State;
    for (std::size_t i = 0; i < kRowCount; ++i)
      p->index.emplace(kRows[i].symbol, i);
    return p;
  }();
  return *s;
}

// Classes with a row but no C++ class yet: making one is not built.
KaRxObjectPtr notImplementedConstructor()
{
  throw KaError(eNotImplementedYet, KaString(L"a class of the core whose objects this library does not make yet"));
}
} // namespace

std::span<const Row> KaViVezaClassTable::allRows()
{
  return {kRows, kRowCount};
}

std::span<const Row> KaViVezaClassTable::group(Group g)
{
  std::size_t start = 0;
  // For g = 2 the sizes at 0 and 1 are added, so the span starts at the third list.
  for (int i = 0; i < g; ++i)
    start += kGroupSizes[i];
  return {kRows + start, kGroupSizes[g]};
}

const Row* KaViVezaClassTable::find(const wchar_t* symbol)
{
  State& s = state();
  auto it = s.index.find(std::wstring_view(symbol ? symbol : L""));
  return it == s.index.end() ? nullptr : &kRows[it->second];
}

void KaViVezaClassTable::bind(const wchar_t* symbol, KaRxClass** ppDesc, KaPseudoConstructorType pConstr)
{
  // A symbol without a row is passed over silently here, while registerClass throws for it.
  if (const Row* pRow = find(symbol))
    state().bindings[pRow - kRows] = Binding{ppDesc, pConstr};
}

KaRxClass** KaViVezaClassTable::slot(const Row& row)
{
  if (row.fixedType >= 0)
    return &g_kaDbRegistredDwgClasses[row.fixedType];
  State& s = state();
  // The row must be an element of kRows itself: a copy would give a meaningless index.
  const std::size_t i = &row - kRows;
  if (s.bindings[i].ppDesc)
    return s.bindings[i].ppDesc;
  return &s.ownSlots[i];
}

KaRxClass* KaViVezaClassTable::desc(const wchar_t* symbol)
{
  const Row* pRow = find(symbol);
  return pRow ? *slot(*pRow) : nullptr;
}

KaPseudoConstructorType KaViVezaClassTable::constructor(const Row& row)
{
  if (!row.concrete)
    return nullptr;
  if (KaPseudoConstructorType pConstr = state().bindings[&row - kRows].pConstr)
    return pConstr;
  return &notImplementedConstructor;
}

KaRxClass* KaViVezaClassTable::parentDesc(const Row& row)
{
  // The table comes first, then the class dictionary, for parents that other layers have
  // registered.
  if (const Row* pParent = find(row.parent))
    return *slot(*pParent);
  KaRxDictionary* pClasses = karxClassDictionary();
  if (!pClasses)
    return nullptr;
  KaRxObjectPtr p = pClasses->getAt(row.parent);
  return static_cast<KaRxClass*>(p.get());
}

void KaViVezaClassTable::registerClass(const wchar_t* symbol, AppNameChangeFuncPtr pAppNameFunc)
{
  const Row* pRow = find(symbol);
  if (!pRow || pRow->fixedType >= 0)
    throw KaError(eInvalidInput, KaString(symbol));
  KaRxClass** ppDesc = slot(*pRow);
  if (*ppDesc)
    throw KaError(eExtendedError, KaString(symbol));
  // The parent must be registered already, so parents stand before their children in the order of
  // registration.
  KaRxClass* pParent = parentDesc(*pRow);
  if (!pParent)
    throw KaError(eNotInitializedYet, KaString(pRow->parent));
  *ppDesc = newKaRxClass(pRow->name, pParent, constructor(*pRow), pRow->dwgVer, pRow->maintVer, pRow->proxyFlags,
                         pRow->dxfName, pRow->appName, pAppNameFunc, pRow->customFlags);
}

void KaViVezaClassTable::unregisterClass(const wchar_t* symbol)
{
  const Row* pRow = find(symbol);
  if (!pRow || pRow->fixedType >= 0)
    throw KaError(eInvalidInput, KaString(symbol));
  KaRxClass** ppDesc = slot(*pRow);
  if (!*ppDesc)
    throw KaError(eNotInitializedYet, KaString(symbol));
  deleteKaRxClass(*ppDesc);
  *ppDesc = nullptr;
}
