/*
 * Tests an entity against a list of group-code nodes. setSpecification copies the chain and works
 * out which spaces it names and whether its codes allow the simple test. accept then opens the
 * object and takes one of two paths: acceptedBySimple compares entity properties directly, while
 * acceptedByComplex gets the entity's DXF groups and runs the nodes against them, with a stack for
 * nested grouping operators. At the top level tests and groups are joined as an AND, and the first
 * one that fails rejects the entity.
 */
#include "KaDbParametrizedSFilter.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbIOModule.h"
#include "KaDxfCode.h"
#include "KaError_InvalidResBuf.h"
#include "KaLineTypeBuilder.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <cwctype>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSelectionFilter, KaRxObject, KA_RX_NO_CONSTRUCTOR);
KA_RX_DEFINE_TABLE_MEMBERS(KaDbParametrizedSFilter, KaDbSelectionFilter, KA_RX_NO_CONSTRUCTOR);

namespace
{
// Relational operators of a -4 group, and the markers of the grouping stack.
enum Relational
{
  kEqual,
  kAny,
  kNotEqual,
  kLess,
  kLessOrEqual,
  kGreater,
  kGreaterOrEqual,
  kBitAnd,
  kBitEqual,
  kNotRelational
};
enum Grouping
{
  kOpenAnd,
  kCloseAnd,
  kOpenOr,
  kCloseOr,
  kOpenXor,
  kCloseXor,
  kOpenNot,
  kCloseNot,
  kTrue,
  kFalse,
  kUnknown
};

int relationalOf(const KaString& text)
{
  static const std::pair<const wchar_t*, int> kTexts[] = {
      {L"=", kEqual},        {L"*", kAny},          {L"!=", kNotEqual}, {L"<>", kNotEqual},
      {L"/=", kNotEqual},    {L"<", kLess},         {L"<=", kLessOrEqual}, {L">", kGreater},
      {L">=", kGreaterOrEqual}, {L"&", kBitAnd},    {L"&=", kBitEqual}};
  for (const auto& [t, op] : kTexts)
    if (text == t)
      return op;
  // Not an error yet: the caller goes on to try the text as a grouping operator.
  return kNotRelational;
}

int groupingOf(const KaString& text)
{
  // Grouping words are matched in any letter case, so "<and" opens a group like "<AND".
  std::wstring upper(text.c_str());
  for (wchar_t& c : upper)
    c = static_cast<wchar_t>(std::towupper(c));
  static const std::pair<const wchar_t*, int> kTexts[] = {{L"<AND", kOpenAnd}, {L"AND>", kCloseAnd}, {L"<OR", kOpenOr},
                                                          {L"OR>", kCloseOr},  {L"<XOR", kOpenXor}, {L"XOR>", kCloseXor},
                                                          {L"<NOT", kOpenNot}, {L"NOT>", kCloseNot}};
  for (const auto& [t, op] : kTexts)
    if (upper == t)
      return op;
  return kUnknown;
}

// True for a stored test result, false for an opener; this is how a closing operator tells its
// operands from the start of its group.
bool isMarker(int v)
{
  return v == kTrue || v == kFalse;
}

template <class T>
bool matchOp(T a, T b, int op)
{
  switch (op)
  {
  case kEqual:
    return a == b;
  case kAny:
    return true;
  case kNotEqual:
    return a != b;
  case kLess:
    return a < b;
  case kLessOrEqual:
    return a <= b;
  case kGreater:
    return a > b;
  case kGreaterOrEqual:
    return a >= b;
  case kBitAnd:
    // Matches when the values share at least one bit: 6 and 2 match, 4 and 2 do not. Doubles have
    // no bits to test and never match.
    if constexpr (std::is_integral_v<T>)
      return (a & b) != 0;
    return false;
  case kBitEqual:
    if constexpr (std::is_integral_v<T>)
      return a == b;
    return false;
  default:
    return false;
  }
}

bool textMatches(const KaString& value, const KaString& pattern)
{
  // The plain comparison comes first so that a name containing wildcard characters still matches
  // itself.
  return value.iCompare(pattern.c_str()) == 0 || kaWcMatchNoCase(value, pattern);
}

// The outcome of a closing grouping operator: the group's value once the outermost group closes.
struct Closed
{
  bool outermost = false;
  bool value = false;
};

// The stack holds openers with the results of finished tests above them. A closing operator takes
// its operands off and turns its opener into their result, which becomes an operand of the
// enclosing group. With [AND, false, OR, true], OR> leaves [AND, false, true], and AND> then
// closes the outermost group as false.
Closed evaluateExpression(std::vector<int>& stack, int op)
{
  if (op == kOpenAnd || op == kOpenOr || op == kOpenXor || op == kOpenNot)
  {
    // Depth counts openers alone, starting at 1 for the one about to be pushed; a long flat group
    // with many operands does not reach the limit.
    std::size_t open = 1;
    for (int v : stack)
      open += !isMarker(v);
    if (open > KaDbParametrizedSFilter::kMaxDepth)
      throw KaError_InvalidResBuf();
    stack.push_back(op);
    return {};
  }
  bool value = false;
  int opener = 0;
  switch (op)
  {
  case kCloseAnd:
  case kCloseOr:
    // The starting value is also the result of an empty group: true for AND, false for OR.
    value = op == kCloseAnd;
    opener = op == kCloseAnd ? kOpenAnd : kOpenOr;
    if (stack.empty())
      throw KaError_InvalidResBuf();
    while (!stack.empty() && isMarker(stack.back()))
    {
      if (op == kCloseAnd && stack.back() == kFalse)
        value = false;
      if (op == kCloseOr && stack.back() == kTrue)
        value = true;
      stack.pop_back();
    }
    // After the operands the matching opener must be on top; a wrong or absent one means the
    // operators are not properly nested.
    if (stack.empty() || stack.back() != opener)
      throw KaError_InvalidResBuf();
    break;
  case kCloseXor:
  {
    const std::size_t n = stack.size();
    // Exactly two results must lie above the opener: a third would put a marker where kOpenXor is
    // expected.
    if (n <= 2 || !isMarker(stack[n - 1]) || !isMarker(stack[n - 2]) || stack[n - 3] != kOpenXor)
      throw KaError_InvalidResBuf();
    value = (stack[n - 1] == kTrue) != (stack[n - 2] == kTrue);
    // Drops the two operands but keeps the opener, whose slot receives the result below.
    stack.resize(n - 2);
    break;
  }
  case kCloseNot:
  {
    const std::size_t n = stack.size();
    if (n <= 1 || !isMarker(stack[n - 1]) || stack[n - 2] != kOpenNot)
      throw KaError_InvalidResBuf();
    value = stack[n - 1] != kTrue;
    stack.resize(n - 1);
    break;
  }
  default:
    throw KaError_InvalidResBuf();
  }
  // Only the outermost opener is left. Clearing the stack lets a later top-level group start
  // afresh.
  if (stack.size() == 1)
  {
    stack.clear();
    return {true, value};
  }
  stack.back() = value ? kTrue : kFalse;
  return {};
}

bool findGroupCode(const KaResBuf* pGroups, const KaResBuf* pNode, int op)
{
  const int code = pNode->restype();
  // Extended data has to be tested through -3 and 1001, so a 1001 without a -3 in force ends up
  // here and throws.
  if (code == -1 || code == 5 || code == 330 || (code >= 1000 && code <= 2000))
    throw KaError_InvalidResBuf();
  const KaResBuf* pFound = nullptr;
  // Only the first group with the code is compared; later ones with the same code have no say.
  for (const KaResBuf* p = pGroups; p; p = p->next().get())
    if (p->restype() == code)
    {
      pFound = p;
      break;
    }
  // A group the entity lacks fails under every operator, "!=" and "*" included.
  if (!pFound)
    return false;
  if (op == kAny)
    return true;
  const int type = KaDxfCode::_getType(code);
  switch (type)
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
  case KaDxfCode::kLayerName:
  case KaDxfCode::kHandle:
    return textMatches(pFound->getString(), pNode->getString());
  case KaDxfCode::kInt8:
    return matchOp<KaInt8>(pFound->getInt8(), pNode->getInt8(), op);
  case KaDxfCode::kInt16:
    return matchOp<KaInt16>(pFound->getInt16(), pNode->getInt16(), op);
  case KaDxfCode::kInt32:
    return matchOp<KaInt32>(pFound->getInt32(), pNode->getInt32(), op);
  case KaDxfCode::kInt64:
    return matchOp<KaInt64>(pFound->getInt64(), pNode->getInt64(), op);
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    return matchOp<double>(pFound->getDouble(), pNode->getDouble(), op);
  default:
    // Types not listed above, such as points, can be tested for equality alone.
    return op == kEqual && *pFound == *pNode;
  }
}

// A node's code and value; codes without a value (-3 and codes of no type) are copied bare.
KaResBufPtr copyNode(const KaResBuf* pNode)
{
  KaResBufPtr copy = KaResBuf::newRb(pNode->restype());
  if (KaDxfCode::_getType(pNode->restype()) != KaDxfCode::kNone)
    copy->copyFrom(pNode);
  return copy;
}

bool findXData(const KaDbObject* pObject, const KaString& pattern)
{
  // Only the 1001 application names are compared, not the data below them.
  for (KaResBufPtr p = pObject->xData(); !p.isNull(); p = p->next())
    if (p->restype() == 1001 && kaWcMatchNoCase(p->getString(), pattern))
      return true;
  return false;
}
} // namespace

KaDbParametrizedSFilterPtr KaDbParametrizedSFilter::createObject(const KaResBuf* pChain, KaDbDatabase* pDb)
{
  KaDbParametrizedSFilterPtr p = KaRxObjectImpl<KaDbParametrizedSFilter>::createObject();
  p->setSpecification(pChain, pDb);
  return p;
}

// A parametrized filter is tried before the general filter class because only it can tell its
// spaces. For other filters and for a null object the space is 0.
KaDbSelectionFilterPtr KaDbParametrizedSFilter::selectionFilter(KaDbDatabase* pDb, const KaRxObject* pObject, int* pSpace)
{
  int space = 0;
  KaDbSelectionFilterPtr pFilter;
  if (const auto* pChain = dynamic_cast<const KaResBuf*>(pObject))
  {
    KaDbParametrizedSFilterPtr p = createObject(pChain, pDb);
    space = p->spaceToSearch();
    pFilter = p.get();
  }
  else if (KaDbParametrizedSFilterPtr p = cast(pObject); !p.isNull())
  {
    space = p->spaceToSearch();
    pFilter = p.get();
  }
  else if (pObject)
  {
    pFilter = KaDbSelectionFilter::cast(pObject);
    if (pFilter.isNull())
      throw KaError_NotThatKindOfClass(pObject->isA(), KaDbSelectionFilter::desc());
  }
  if (pSpace)
    *pSpace = space;
  return pFilter;
}

void KaDbParametrizedSFilter::setSpecification(const KaResBuf* pChain, KaDbDatabase* pDb)
{
  m_pDb = pDb;
  m_spec.clear();
  // Bit 4 marks the simple form and holds until a code outside the simple set clears it; -4 and -3
  // do so as well. An empty chain stays simple and accepts every entity.
  m_flags = 4;
  for (const KaResBuf* p = pChain; p; p = p->next().get())
  {
    const int code = p->restype();
    if (code == 67)
      m_flags |= p->getInt16() == 1 ? 2u : 1u;
    else if (code != 0 && code != 6 && code != 8 && code != 60 && code != 62)
      m_flags &= ~4u;
    m_spec.push_back(copyNode(p));
  }
}

KaResBufPtr KaDbParametrizedSFilter::specification() const
{
  KaResBufPtr pHead, pLast;
  for (const KaResBufPtr& p : m_spec)
  {
    // Nodes are copied again, so relinking or editing the returned chain does not alter the
    // filter.
    KaResBufPtr copy = copyNode(p.get());
    if (pLast.isNull())
      pHead = copy;
    else
      pLast->setNext(copy.get());
    pLast = copy;
  }
  return pHead;
}

bool KaDbParametrizedSFilter::accept(const KaDbObjectId& id) const
{
  KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForRead);
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
  if (pEntity.isNull())
    throw KaError_NotThatKindOfClass(pObject->isA(), KaDbEntity::desc());
  return isSimple() ? acceptedBySimple(pEntity.get()) : acceptedByComplex(pEntity.get());
}

bool KaDbParametrizedSFilter::acceptedBySimple(const KaDbEntity* pEntity) const
{
  // Nodes are independent conditions: two layer nodes must both match the entity's one layer.
  for (const KaResBufPtr& p : m_spec)
    switch (p->restype())
    {
    case 0:
      // DIMENSION is tested by class, so every entity class derived from AcDbDimension matches;
      // other type names are compared with the entity's own DXF name.
      if (kaWcMatchNoCase(p->getString(), L"DIMENSION"))
      {
        KaRxDictionary* pClasses = karxClassDictionary();
        KaRxObjectPtr pClass = pClasses ? pClasses->getAt(L"AcDbDimension") : KaRxObjectPtr();
        if (pClass.isNull() || !pEntity->isKindOf(static_cast<KaRxClass*>(pClass.get())))
          return false;
      }
      else if (!kaWcMatchNoCase(pEntity->isA()->dxfName(), p->getString()))
        return false;
      break;
    case 6:
      if (!kaWcMatchNoCase(pEntity->linetype(), p->getString()))
        return false;
      break;
    case 8:
      if (!textMatches(pEntity->layer(), p->getString()))
        return false;
      break;
    case 60:
      if (static_cast<int>(pEntity->visibility()) != p->getInt16())
        return false;
      break;
    case 62:
      if (static_cast<int>(pEntity->colorIndex()) != p->getInt16())
        return false;
      break;
    case 67:
      // With 67 = 1 an entity owned by model space is turned away; one that has no database
      // passes.
      if (p->getInt16() == 1 && pEntity->database() && pEntity->blockId() == pEntity->database()->getModelSpaceId())
        return false;
      break;
    default:
      break;
    }
  return true;
}

bool KaDbParametrizedSFilter::acceptedByComplex(const KaDbEntity* pEntity) const
{
  const KaResBufPtr pGroups = KaDbIOModule::load()->entityDxfData(pEntity);
  bool xdataMode = false;
  int op = kEqual;
  std::vector<int> stack;
  // A test result: decides alone outside a group, else becomes an operand.
  auto feed = [&](bool result) {
    if (stack.empty())
      return result;
    stack.push_back(result ? kTrue : kFalse);
    return true;
  };
  for (const KaResBufPtr& p : m_spec)
  {
    const int code = p->restype();
    if (code == -3)
    {
      // Stays on across several 1001 nodes and grouping operators, until an ordinary group is
      // tested.
      xdataMode = true;
      continue;
    }
    if (code == 1001 && xdataMode)
    {
      if (!feed(findXData(pEntity, p->getString())))
        return false;
      continue;
    }
    if (code == -4)
    {
      const int relational = relationalOf(p->getString());
      if (relational != kNotRelational)
      {
        // Held for the next ordinary group and then reset to kEqual, so an operator serves one
        // test.
        op = relational;
        continue;
      }
      // A grouping operator discards a relational one still waiting for its group.
      op = kEqual;
      const int grouping = groupingOf(p->getString());
      if (grouping == kUnknown)
        throw KaError_InvalidResBuf();
      const Closed closed = evaluateExpression(stack, grouping);
      // An inner group's value is already on the stack; only the outermost one can reject here.
      if (closed.outermost && !closed.value)
        return false;
      continue;
    }
    if (!feed(findGroupCode(pGroups.get(), p.get(), op)))
      return false;
    op = kEqual;
    xdataMode = false;
  }
  return true;
}
