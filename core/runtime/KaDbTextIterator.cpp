#include "KaDbTextIterator.h"
#include "KaDbTextIteratorImpl.h"

KaSmartPtr<KaDbTextIterator> KaDbTextIterator::createObject(const wchar_t* pText, int length, bool raw,
                                                            KaCodePageId codePage, const KaGiTextStyle* pStyle)
{
  // If the constructor throws, the class operator delete returns the memory.
  KaDbTextIterator* p = new KaDbTextIteratorImpl(pText, length, raw, codePage, pStyle);
  return KaSmartPtr<KaDbTextIterator>(p, kKaRxObjAttach);
}
