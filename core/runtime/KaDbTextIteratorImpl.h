/*
 * Adapts KaTextIterator to the counted KaDbTextIterator interface by forwarding each call to a
 * member.
 */
#ifndef KA_DB_TEXT_ITERATOR_IMPL_H
#define KA_DB_TEXT_ITERATOR_IMPL_H

#include "KaDbTextIterator.h"
#include "KaRxObjectImpl.h"
#include "KaTextIterator.h"

class KaDbTextIteratorImpl : public KaRxObjectImpl<KaDbTextIterator>
{
public:
  KaDbTextIteratorImpl(const wchar_t* pText, int length, bool raw, KaCodePageId codePage,
                       const KaGiTextStyle* pStyle);

  wchar_t nextChar() override { return m_iterator.nextChar(); }
  /* The address points into the wrapped iterator, so it must not be used after this object is
     gone. */
  const KaCharacterProperties* currProperties() const override { return &m_iterator.currProperties(); }
  const wchar_t* currPos() const override { return m_iterator.currPos(); }

private:
  KaTextIterator m_iterator;
};

#endif
